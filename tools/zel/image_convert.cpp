// zel image convert INPUT OUTPUT [options]

#include "cli.h"
#include "image_command.h"
#include "image_rows.h"
#include "image_session.h"
#include "image_tiff.h"
#include "image_write.h"

#include "tessa/codec/property.h"
#include "tessa/codecs/jfif/jfif_properties.h"
#include "tessa/descriptor/scaled_provider.h"
#include "tessa/descriptor/file_read_descriptor.h"
#include "tessa/model/data_model.h"
#include "tessa/rows/promote_data_model.h"
#include "tessa/session/exceptions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace zeltool {

namespace {

const char kHelp[] =
    "usage: zel image convert INPUT OUTPUT [options]\n"
    "\n"
    "Reads the image INPUT, in any format this build reads, and writes it upright\n"
    "to OUTPUT in the format that OUTPUT's extension names, with the properties\n"
    "that format can hold. OUTPUT is written whole or not at all; companion files\n"
    "(world, tab and resource files) are not copied.\n"
    "\n"
    "options:\n"
    "  --scale F          scale by the factor F (a finite number above 0)\n"
    "  --filter NAME      how to scale: nearest (the default), triangle, cubic,\n"
    "                     bell, bspline, lanczos3 or mitchell\n"
    "  --reduced-decode   decode JPEGs at a reduced size that still covers the\n"
    "                     target before scaling\n"
    "  --quality N        JPEG output: quality 0 to 100 (default 100)\n"
    "  --progressive      JPEG output: progressive scans\n"
    "  --comment TEXT     JPEG output: a comment marker (repeatable)\n"
    "  --frame N          convert frame N (from 0) of a multi-frame input\n"
    "  --all-frames       TIFF output: every frame, each a directory\n"
    "  --compression C    TIFF output: none, lzw, deflate, packbits, jpeg, g3 or g4\n"
    "  --strips N         TIFF output: strips of N rows\n"
    "  --tiles N          TIFF output: square tiles of N pixels (a multiple of 16)\n"
    "  --tiff-lzw M       TIFF LZW mode: 0 none, 1 read, 2 read and write (default)\n"
    "  -h, --help         show this help\n";

// Filter names in resampler code order.
const char* const kFilters[] = {"nearest", "triangle", "cubic", "bell", "bspline", "lanczos3", "mitchell"};

struct Options {
    double scale = 1.0;
    int32_t filter = 0;
    bool reducedDecode = false;
    int quality = -1;
    bool progressive = false;
    std::vector<std::string> comments;
    TiffConvertOptions tiff;
    bool jpegOnly() const { return quality >= 0 || progressive || !comments.empty(); }
};

// The JPEG settings of the options, after the source's properties. The
// quality is always given: a writer left without one falls back to a lower
// quality than its property's default.
void AddJpegOptions(const Options& o, Tessa::FormatCodecPropertySetIterator& properties) {
    properties.adopt(o.quality >= 0 ? new Tessa::JfifCompression(o.quality) : new Tessa::JfifCompression());
    if (o.progressive)
        properties.adopt(new Tessa::JfifProgressiveOutput(true));
    for (const std::string& c : o.comments)
        properties.adopt(new Tessa::JfifComment(c.data(), static_cast<int32_t>(c.size())));
}

// Why a descriptor could not be opened, by its code.
std::string OpenFailure(int32_t code) {
    switch (code) {
    case Tessa::kDescriptorUnsupportedVariant: return "an image of a variant that cannot be read";
    case Tessa::kDescriptorNoFrame: return "no image can be read from it";
    default: return "not an image in any format this build reads (or it cannot be opened)";
    }
}

int Convert(const std::string& input, const std::string& output, const Options& options) {
    if (RefuseOutputThatIsInput(input, output))
        return kExitFailure;
    const ImageWriter* writer = FindImageWriter(output);
    if (!writer)
        return ReportUsageError("image convert", "cannot write '" + output +
                                                     "': the extension names no format with a writer (known: " +
                                                     KnownImageExtensions() + ")");
    if (options.jpegOnly() && std::string(writer->format) != "JPEG")
        return ReportUsageError("image convert", "--quality, --progressive and --comment are for JPEG output");
    const int32_t resampler = options.filter | (options.reducedDecode ? Tessa::kReducedDecodeFlag : 0);
    if (std::string(writer->format) == "TIFF")
        return ConvertToTiff(input, output, options.tiff, options.scale, resampler);
    if (options.tiff.anyTiffOnly() || options.tiff.allFrames)
        return ReportUsageError("image convert", "--compression, --strips, --tiles and --all-frames are for TIFF output");
    std::string error;
    const auto imaging = ImagingSession::start(error);
    if (!imaging) {
        ReportFileError(input, "cannot start the imaging library: " + error);
        return kExitFailure;
    }
    const Tessa::TiffFormatCodec tiff(options.tiff.lzwMode);
    std::unique_ptr<Tessa::FileReadDescriptorImp> source;
    try {
        source = OpenImageSource(input, tiff);
        if (options.tiff.frame != 0 && !source->selectFrame(options.tiff.frame)) {
            ReportFileError(input, "has no frame " + std::to_string(options.tiff.frame));
            return kExitFailure;
        }
    } catch (Tessa::TESSAException* e) {
        auto* coded = dynamic_cast<Tessa::FileDescriptorException*>(e);
        const int32_t code = coded ? coded->code() : 0;
        const std::string detail = TakeMessage(e);
        ReportFileError(input, coded ? OpenFailure(code) : detail);
        return kExitFailure;
    }
    try {
        std::unique_ptr<Tessa::FormatCodecPropertySetIterator> properties(source->properties());
        if (std::string(writer->format) == "JPEG")
            AddJpegOptions(options, *properties);
        // A scale of 1 keeps the size and turns the rows upright.
        const int32_t code = options.filter | (options.reducedDecode ? Tessa::kReducedDecodeFlag : 0);
        std::unique_ptr<Tessa::RowProviderInterface> rows(source->createScaledRowProvider(options.scale, code));
        if (!rows) {
            ReportFileError(input, "no rows can be read from it");
            return kExitFailure;
        }
        std::unique_ptr<Tessa::ImageFormatCodec> codec = writer->makeCodec();
        const Tessa::Size size = rows->size();
        // Palette and bitonal rows go to formats without them as RGB.
        const Tessa::RgbModel rgb(24);
        const int32_t kind = rows->dataModel().colourKind();
        if ((kind == Tessa::kColourPalette || kind == Tessa::kColourBitonal) &&
            !codec->canWrite(rows->dataModel(), size.width, size.height) && codec->canWrite(rgb, size.width, size.height))
            rows.reset(new TessaFilters::PromoteDataModel(rows.release(), rgb));
        std::unique_ptr<Tessa::DataModel> model(rows->dataModel().clone());
        ProviderRowIterator iterator(std::move(rows));
        auto intact = [&]() -> std::string {
            return SourceIsDamaged(*source) ? "the image is damaged: some of its rows cannot be decoded" : "";
        };
        if (!WriteImageFile(*codec, output, *model, size.width, size.height, properties.get(), iterator, error,
                            intact)) {
            ReportFileError(output, error);
            return kExitFailure;
        }
        // Placements go beside the output as a world file.
        if (!WritePlacementsBeside(output, *properties, size.height, size.width, model->bitsUsed(), false, error)) {
            ReportFileError(output, error);
            return kExitFailure;
        }
        if (writer->dropsAlpha && model->colourKind() == Tessa::kColourRgb && model->bitsUsed() == 32)
            ReportFileError(output, std::string("note: ") + writer->format + " files hold no alpha; it was dropped");
    } catch (Tessa::TESSAException* e) {
        ReportFileError(input, TakeMessage(e));
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace

int RunImageConvert(int argc, char** argv) {
    std::vector<std::string> operands;
    Options options;
    std::string tiffError;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (optionsDone || arg.empty() || arg[0] != '-' || arg == "-")
            operands.push_back(arg);
        else if (arg == "--")
            optionsDone = true;
        else if (arg == "--scale" && hasValue) {
            char* end = nullptr;
            const std::string value = argv[++i];
            options.scale = std::strtod(value.c_str(), &end);
            if (value.empty() || *end != '\0' || !std::isfinite(options.scale) || !(options.scale > 0))
                return ReportUsageError("image convert", "--scale needs a finite number above 0");
        } else if (arg == "--filter" && hasValue) {
            const std::string name = argv[++i];
            options.filter = -1;
            for (int32_t k = 0; k < 7; ++k)
                if (name == kFilters[k])
                    options.filter = k;
            if (options.filter < 0)
                return ReportUsageError("image convert", "unknown filter '" + name + "'");
        } else if (arg == "--reduced-decode")
            options.reducedDecode = true;
        else if (arg == "--quality" && hasValue) {
            char* end = nullptr;
            const std::string value = argv[++i];
            const long q = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || q < 0 || q > 100)
                return ReportUsageError("image convert", "--quality needs a whole number from 0 to 100");
            options.quality = static_cast<int>(q);
        } else if (arg == "--progressive")
            options.progressive = true;
        else if (arg == "--comment" && hasValue)
            options.comments.push_back(argv[++i]);
        else if (int taken = ParseTiffOption(argc, argv, i, options.tiff, tiffError)) {
            if (taken < 0)
                return ReportUsageError("image convert", tiffError);
        }
        else if (arg == "-h" || arg == "--help") {
            std::fputs(kHelp, stdout);
            return kExitSuccess;
        } else
            return ReportUsageError("image convert", "unknown option '" + arg + "'");
    }
    if (operands.size() != 2)
        return ReportUsageError("image convert", "expected INPUT and OUTPUT");
    return Convert(operands[0], operands[1], options);
}

}  // namespace zeltool
