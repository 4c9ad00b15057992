// zel image convert INPUT OUTPUT [options]

#include "cli.h"
#include "image_command.h"
#include "image_damage.h"
#include "image_progress.h"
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
#include "zelplatform/files.h"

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
    "that format can hold. OUTPUT is written whole or not at all. Placements in\n"
    "companion files (world, tab and resource files) or GeoTIFF keys go to world\n"
    "and resource files named after OUTPUT. INPUT '-' reads standard input; OUTPUT\n"
    "'-' writes standard output in the format --format names.\n"
    "\n"
    "A picture whose rows could not all be read (a file cut short) is an error.\n"
    "\n"
    "options:\n"
    "  --scale F          scale by the factor F (a finite number above 0)\n"
    "  --resize WxH       fit inside W x H pixels, keeping the aspect\n"
    "  --filter NAME      how to scale: nearest (the default), triangle, cubic,\n"
    "                     bell, bspline, lanczos3 or mitchell\n"
    "  --reduced-decode   decode JPEGs at a reduced size that still covers the\n"
    "                     target before scaling\n"
    "  --format EXT       the output format (png, jpg, bmp, pcx, tga, tif) when\n"
    "                     OUTPUT is '-' or its extension names none\n"
    "  --allow-damaged    write what could be read of a damaged picture\n"
    "  --no-companions    write no companion files beside OUTPUT\n"
    "  -q, --quiet        no progress bar on standard error\n"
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

// What the command line asked for. RunImageConvert fills it, checks it once the output format is
// known, and passes it to Convert.
struct Options {
    ConvertCommon common;
    // An index into kFilters. It is kept apart from reducedDecode while parsing, as the two
    // options may come in either order, and joined with it into common.resampler afterwards.
    int32_t filter = 0;
    bool reducedDecode = false;
    std::string format;  // an extension without its dot, or empty
    // Below 0 means not given; 0 cannot be the mark because it is a valid quality.
    int quality = -1;
    bool progressive = false;
    std::vector<std::string> comments;
    TiffConvertOptions tiff;
    // True once an option that only JPEG output understands was given, '--quality 0' included.
    // RunImageConvert refuses such options for other formats.
    bool jpegOnly() const { return quality >= 0 || progressive || !comments.empty(); }
};

// The JPEG settings of the options, after the source's properties. The
// quality is always given: a writer left without one falls back to a lower
// quality than its property's default.
void AddJpegOptions(const Options& o, Tessa::FormatCodecPropertySetIterator& properties) {
    // The new objects are handed over to the property set; nothing here deletes them.
    properties.adopt(o.quality >= 0 ? new Tessa::JfifCompression(o.quality) : new Tessa::JfifCompression());
    if (o.progressive)
        properties.adopt(new Tessa::JfifProgressiveOutput(true));
    // Each --comment becomes a property of its own, in command-line order, with its length in
    // bytes.
    for (const std::string& c : o.comments)
        properties.adopt(new Tessa::JfifComment(c.data(), static_cast<int32_t>(c.size())));
}

// Why a descriptor could not be opened, by its code.
std::string OpenFailure(int32_t code) {
    // The default also serves codes without a text of their own, so every failure gets a message.
    switch (code) {
    case Tessa::kDescriptorUnsupportedVariant: return "an image of a variant that cannot be read";
    case Tessa::kDescriptorNoFrame: return "no image can be read from it";
    default: return "not an image in any format this build reads (or it cannot be opened)";
    }
}

// "800x600" into its two numbers, each 1 to 65535.
bool ParseBox(const std::string& text, int32_t& width, int32_t& height) {
    // Splits at the first 'x' of either case. For '800x600' that is index 3, giving '800' and
    // '600'. 'x600' and '800x' lack a number and are refused, and '8x6x4' fails because '6x4' is
    // not all digits.
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= text.size())
        return false;
    // The digit test keeps out signs and spaces, which strtol would accept, and five digits at
    // most keep the value far from overflow. '65536' passes both tests and fails the range. The
    // output is set before the range is tested, so a caller must not use it after false.
    auto number = [](const std::string& digits, int32_t& out) {
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const long v = std::strtol(digits.c_str(), nullptr, 10);
        out = static_cast<int32_t>(v);
        return v >= 1 && v <= 65535;
    };
    return number(text.substr(0, x), width) && number(text.substr(x + 1), height);
}

// Converts one picture: open the source, chain scaling and perhaps promotion onto its rows, then
// let the codec pull them into the output. The input may be a temporary copy of standard input, so
// messages use common.inputName instead.
int Convert(const std::string& input, const std::string& output, const ImageWriter& writer, const Options& options) {
    const ConvertCommon& common = options.common;
    const std::string& name = common.inputName;
    // TIFF output takes its own route, and leaves before a session is started here.
    if (std::string(writer.format) == "TIFF")
        return ConvertToTiff(input, output, options.tiff, common);
    std::string error;
    // Declared ahead of every library object in this function, so that it is destroyed after them.
    const auto imaging = ImagingSession::start(error);
    if (!imaging) {
        ReportFileError(name, "cannot start the imaging library: " + error);
        return kExitFailure;
    }
    // The source is opened with this codec, so it is declared first and outlives the source.
    const Tessa::TiffFormatCodec tiff(options.tiff.lzwMode);
    std::unique_ptr<Tessa::FileReadDescriptorImp> source;
    try {
        source = OpenImageSource(input, tiff);
        // Frame 0 needs no selecting. A false return means the input has no such frame.
        if (options.tiff.frame != 0 && !source->selectFrame(options.tiff.frame)) {
            ReportFileError(name, "has no frame " + std::to_string(options.tiff.frame));
            return kExitFailure;
        }
    } catch (Tessa::TESSAException* e) {
        // The library throws pointers. The code is read before TakeMessage gets the exception,
        // which is not touched again after that. Exceptions without a descriptor code are reported
        // in their own words.
        auto* coded = dynamic_cast<Tessa::FileDescriptorException*>(e);
        const int32_t code = coded ? coded->code() : 0;
        const std::string detail = TakeMessage(e);
        ReportFileError(name, coded ? OpenFailure(code) : detail);
        return kExitFailure;
    }
    try {
        // These serve twice: the codec writes from them, and the companion files take their
        // placement from them.
        std::unique_ptr<Tessa::FormatCodecPropertySetIterator> properties(source->properties());
        if (std::string(writer.format) == "JPEG")
            AddJpegOptions(options, *properties);
        // The size before scaling, from which the factor is worked out. The placements need it
        // again later, together with the output size.
        Tessa::Size sourceSize;
        source->getSize(sourceSize);
        // A scale of 1 keeps the size and turns the rows upright.
        std::unique_ptr<Tessa::RowProviderInterface> rows(
            source->createScaledRowProvider(common.scaleFor(sourceSize), common.resampler));
        // A null provider is a failure of the input, reported before any output has been started.
        if (!rows) {
            ReportFileError(name, "no rows can be read from it");
            return kExitFailure;
        }
        std::unique_ptr<Tessa::ImageFormatCodec> codec = writer.makeCodec();
        // The size after scaling, copied while the provider is still at hand, since the iterator
        // takes it over below.
        const Tessa::Size size = rows->size();
        // Palette and bitonal rows go to formats without them as RGB.
        const Tessa::RgbModel rgb(24);
        const int32_t kind = rows->dataModel().colourKind();
        // Promotion happens only when the codec refuses the rows as they are and accepts 24-bit
        // RGB at this size, so a format with palettes keeps them. release() hands the old provider
        // to the wrapper, which keeps reset from deleting it.
        if ((kind == Tessa::kColourPalette || kind == Tessa::kColourBitonal) &&
            !codec->canWrite(rows->dataModel(), size.width, size.height) && codec->canWrite(rgb, size.width, size.height))
            rows.reset(new TessaFilters::PromoteDataModel(rows.release(), rgb));
        // Cloned after any promotion, so that it describes the rows that are really written, and
        // before the provider moves into the iterator.
        std::unique_ptr<Tessa::DataModel> model(rows->dataModel().clone());
        ProviderRowIterator iterator(std::move(rows));
        // The width is widened before multiplying: 65535 by 65535 is 4294836225, more than 32
        // signed bits hold.
        ProgressBar bar("zel image convert", int64_t(size.width) * size.height, !common.quiet);
        if (bar.shown())
            iterator.setProgress([&bar](int32_t done, int32_t total) { bar.update(done, total); });
        // Filled in by beforeCommit and read again after the write, to tell whose fault a failure
        // was and whether a warning is due.
        std::string damage;
        Tessa::CompanionFilesWritten companions;
        // Asked once the rows are written and before the picture replaces
        // the target: a damaged picture stops here, and the companions go
        // first so that a placement that cannot be written keeps the
        // target as it was.
        auto beforeCommit = [&]() -> std::string {
            // Damage can be judged only now, because the decoder and the iterator learn of it
            // while rows are being read.
            damage = DamageOf(*source, &iterator);
            if (!damage.empty() && !common.allowDamaged)
                return damage;
            // A text returned from here stops the commit; an empty one lets it go ahead.
            std::string why;
            if (common.companions && !WritePlacementsBeside(output, *properties, sourceSize, size, model->bitsUsed(),
                                                            false, companions, why))
                return why;
            return "";
        };
        if (!WriteImageFile(*codec, output, *model, size.width, size.height, properties.get(), iterator, error,
                            beforeCommit)) {
            // Companions are written before the commit, so a write that fails after them has to
            // take them away again.
            companions.removeAll();
            // Damage that was not allowed is the input's fault. With --allow-damaged, or with no
            // damage, the failure lies with the output and is reported under its name.
            const bool inputFault = !damage.empty() && !common.allowDamaged;
            ReportFileError(inputFault ? name : output, error);
            return kExitFailure;
        }
        // Damage is left over here only under --allow-damaged; otherwise beforeCommit has already
        // stopped the write.
        if (!damage.empty())
            ReportFileError(name, "warning: " + damage + "; written as far as it could be read");
        // Judged by the model that was written, so only 32-bit RGB rows bring the note, and a
        // picture promoted to 24 bits does not.
        if (writer.dropsAlpha && model->colourKind() == Tessa::kColourRgb && model->bitsUsed() == 32)
            ReportFileError(output, std::string("note: ") + writer.format + " files hold no alpha; it was dropped");
    } catch (Tessa::TESSAException* e) {
        ReportFileError(name, TakeMessage(e));
        return kExitFailure;
    }
    return kExitSuccess;
}

// Copies standard input into a private temporary file; its path, or empty
// with `error`.
std::string SaveStandardInput(std::string& error) {
    // The file is made first and opened by its path afterwards. From here on, each failure has to
    // remove it, as no TemporaryFile holds it yet.
    const std::string path = zelplatform::createTemporaryFile("zel-input-");
    if (path.empty()) {
        error = "cannot make a temporary file for standard input";
        return "";
    }
    std::FILE* out = zelplatform::openFile(path, "wb");
    bool ok = out != nullptr;
    char buffer[65536];
    // Ends at the first read that returns nothing, or at a failed write. Empty input counts as a
    // success and leaves an empty file, which is for the decoder to refuse.
    for (std::size_t n; ok && (n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;)
        ok = std::fwrite(buffer, 1, n, out) == n;
    // fread returns 0 at the end of input and on an error alike, and ferror tells them apart.
    ok = !std::ferror(stdin) && ok;
    // Closing writes out what is still buffered, so its result counts. It stands left of && so
    // that the file is closed even after an earlier failure.
    if (out)
        ok = std::fclose(out) == 0 && ok;
    if (!ok) {
        zelplatform::removeFile(path);
        error = "standard input cannot be read";
        return "";
    }
    return path;
}

// Copies a finished output file to standard output.
bool SendToStandardOutput(const std::string& path) {
    std::FILE* in = zelplatform::openFile(path, "rb");
    if (!in)
        return false;
    char buffer[65536];
    bool ok = true;
    for (std::size_t n; ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        ok = std::fwrite(buffer, 1, n, stdout) == n;
    // Separates a read error from the plain end of the file, as both end the loop.
    ok = !std::ferror(in) && ok;
    std::fclose(in);
    // fwrite may only have filled the buffer, so the flush decides whether the bytes went out. It
    // runs even when the copy has failed.
    return std::fflush(stdout) == 0 && ok;
}

// Removes a temporary file when the conversion ends, however it ends.
class TemporaryFile {
public:
    // An empty path stands for no file, so the object can be declared whether or not a temporary
    // file is needed.
    explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
    ~TemporaryFile() {
        if (!path_.empty())
            zelplatform::removeFile(path_);
    }
    // A copy would hold the same path, and the first of the two to go would remove the file under
    // the other.
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

// Parses the options, settles the writer, checks that the options suit it, and runs Convert.
// Dashes on either side are replaced by temporary files, so Convert itself always works on paths.
int RunImageConvert(int argc, char** argv) {
    std::vector<std::string> operands;
    Options options;
    std::string tiffError;
    bool optionsDone = false;
    bool scaleGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Options that take a value match only when another argument follows; without one, the
        // chain goes on past their branch.
        const bool hasValue = i + 1 < argc;
        if (optionsDone || arg.empty() || arg[0] != '-' || arg == "-")
            operands.push_back(arg);
        else if (arg == "--")
            optionsDone = true;
        else if (arg == "--scale" && hasValue) {
            char* end = nullptr;
            const std::string value = argv[++i];
            // The whole text must be a number: '2x' stops at the 'x'. '1e999' overflows to
            // infinity and 'inf' reads as infinity, and the finite test refuses both.
            options.common.scale = std::strtod(value.c_str(), &end);
            if (value.empty() || *end != '\0' || !std::isfinite(options.common.scale) || !(options.common.scale > 0))
                return ReportUsageError("image convert", "--scale needs a finite number above 0");
            // Remembers the option itself, so that an explicit '--scale 1' also clashes with
            // --resize.
            scaleGiven = true;
        } else if (arg == "--resize" && hasValue) {
            if (!ParseBox(argv[++i], options.common.boxWidth, options.common.boxHeight))
                return ReportUsageError("image convert", "--resize needs WIDTHxHEIGHT, each 1 to 65535");
        } else if (arg == "--filter" && hasValue) {
            const std::string name = argv[++i];
            // Stays -1 unless a name matches exactly. 'lanczos3' gives 5, its place in kFilters.
            options.filter = -1;
            for (int32_t k = 0; k < 7; ++k)
                if (name == kFilters[k])
                    options.filter = k;
            if (options.filter < 0)
                return ReportUsageError("image convert", "unknown filter '" + name +
                                                             "' (nearest, triangle, cubic, bell, bspline, lanczos3 or mitchell)");
        } else if (arg == "--reduced-decode")
            options.reducedDecode = true;
        else if (arg == "--format" && hasValue) {
            options.format = argv[++i];
            // '.png' and 'png' mean the same, as one dot is put back for the writer lookup.
            if (!options.format.empty() && options.format[0] == '.')
                options.format.erase(0, 1);
        } else if (arg == "--allow-damaged")
            options.common.allowDamaged = true;
        else if (arg == "--no-companions")
            options.common.companions = false;
        else if (arg == "-q" || arg == "--quiet")
            options.common.quiet = true;
        else if (arg == "--quality" && hasValue) {
            char* end = nullptr;
            const std::string value = argv[++i];
            // A number too large for long is clamped to its limit, which the range test refuses.
            // '85%' is refused because parsing stops at the '%'.
            const long q = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || q < 0 || q > 100)
                return ReportUsageError("image convert", "--quality needs a whole number from 0 to 100");
            options.quality = static_cast<int>(q);
        } else if (arg == "--progressive")
            options.progressive = true;
        else if (arg == "--comment" && hasValue)
            options.comments.push_back(argv[++i]);
        else if (int taken = ParseTiffOption(argc, argv, i, options.tiff, tiffError)) {
            // Zero means that the argument is no TIFF option and the chain goes on. A negative
            // result is a TIFF option with a bad value, explained in tiffError.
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
    // ParseBox lets no width below 1 through, so a positive width shows that --resize was given.
    if (scaleGiven && options.common.boxWidth > 0)
        return ReportUsageError("image convert", "--scale and --resize cannot be combined");
    const std::string& input = operands[0];
    const std::string& output = operands[1];
    const bool toStandardOutput = output == "-";
    // Null covers both a '-' without --format and a name that no writer knows; the messages below
    // tell the two apart.
    const ImageWriter* writer =
        options.format.empty() ? (toStandardOutput ? nullptr : FindImageWriter(output)) : FindImageWriter("." + options.format);
    if (!writer) {
        if (toStandardOutput && options.format.empty())
            return ReportUsageError("image convert", "writing to standard output needs --format (known: " +
                                                         KnownImageExtensions() + ")");
        return ReportUsageError("image convert", "cannot write '" + (options.format.empty() ? output : options.format) +
                                                     "': no format with a writer has that name (known: " +
                                                     KnownImageExtensions() + ")");
    }
    // The format checks wait until all arguments are read, since options may stand before OUTPUT
    // or --format.
    if (options.jpegOnly() && std::string(writer->format) != "JPEG")
        return ReportUsageError("image convert", "--quality, --progressive and --comment are for JPEG output");
    if (std::string(writer->format) != "TIFF" && (options.tiff.anyTiffOnly() || options.tiff.allFrames))
        return ReportUsageError("image convert", "--compression, --strips, --tiles and --all-frames are for TIFF output");
    // The filter's code and the decode flag share one integer: lanczos3 with --reduced-decode is 5
    // combined with the flag.
    options.common.resampler = options.filter | (options.reducedDecode ? Tessa::kReducedDecodeFlag : 0);
    options.common.inputName = input;
    // Compares the names as given, before temporary files take the place of either.
    if (RefuseOutputThatIsInput(input, output))
        return kExitFailure;

    std::string error;
    // Lives until this function returns, so the copy is still there while Convert reads it and is
    // removed on every return after that.
    TemporaryFile savedInput(input == "-" ? SaveStandardInput(error) : std::string());
    if (input == "-" && savedInput.path().empty()) {
        ReportFileError("-", error);
        return kExitFailure;
    }
    // Standard output gets a finished file, so that a failure sends nothing;
    // it has no companions.
    TemporaryFile savedOutput(toStandardOutput ? zelplatform::createTemporaryFile("zel-output-") : std::string());
    if (toStandardOutput) {
        if (savedOutput.path().empty()) {
            ReportFileError("-", "cannot make a temporary file for standard output");
            return kExitFailure;
        }
        // Companions are named after the output, which here is a temporary file that is about to
        // be removed.
        options.common.companions = false;
    }
    const int rc = Convert(input == "-" ? savedInput.path() : input, toStandardOutput ? savedOutput.path() : output,
                           *writer, options);
    // Sent only after a successful conversion, and while savedOutput still keeps the file.
    if (rc == kExitSuccess && toStandardOutput && !SendToStandardOutput(savedOutput.path())) {
        ReportFileError("-", "standard output cannot be written");
        return kExitFailure;
    }
    return rc;
}

}  // namespace zeltool
