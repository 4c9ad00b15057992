/*
 * Reads the TIFF options of the command line and converts an image to a TIFF file, with its
 * placement files beside it. ConvertToTiff() drives the work: it opens the source, has
 * WriteFrame() write each wanted frame to a temporary file, closes that file, writes the
 * companions and only then commits the temporary file to the target name. Errors are charged to
 * the input or the output according to where they arose. OpenImageSource(), scaleFor() and
 * WritePlacementsBeside() do not depend on a TIFF being written.
 */
#include "image_tiff.h"

#include "cli.h"
#include "image_damage.h"
#include "image_progress.h"
#include "image_rows.h"
#include "image_session.h"

#include "tessa/codec/property_values.h"
#include "tessa/codec/write_interfaces.h"
#include "tessa/codecs/tiff/geotiff_correlation.h"
#include "tessa/codecs/tiff/tiff_properties.h"
#include "tessa/codecs/tiff/tiff_read_file.h"
#include "tessa/codecs/tiff/tiff_write_file.h"
#include "tessa/correlation/correlation.h"
#include "tessa/model/data_model.h"
#include "tessa/rows/promote_data_model.h"
#include "tessa/session/exceptions.h"
#include "zelplatform/files.h"
#include "zelplatform/plain_files.h"
#include "zelplatform/replacing_file.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

namespace zeltool {

namespace {

// Names for the command line with the codes TiffCompression::selectCode() takes. They are not the
// values of the Compression tag in a TIFF file, where PackBits, for one, is 32773.
const std::pair<const char*, int32_t> kCompressions[] = {
    {"none", 0}, {"lzw", 5}, {"deflate", 9}, {"packbits", 6}, {"jpeg", 8}, {"g3", 3}, {"g4", 4}};

// Takes the text only if all of it is a number from low to high, and leaves `out` alone otherwise.
// strtol reads an empty text as 0, hence the test for it, and holds a number too large for a long
// at the type's limit, which the range test then refuses.
bool WholeNumber(const std::string& text, long low, long high, int32_t& out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < low || v > high)
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

void SetPalette(const Tessa::DataModel& model, Tessa::WriteImageFileFrameInterface& frame) {
    auto* palette = dynamic_cast<const Tessa::RgbPalettedModel*>(&model);
    if (!palette)
        return;
    // Three bytes an entry without alpha, so entry 1 lies at bytes 3 to 5. The count is handed
    // over separately because setPalette() gets a bare pointer.
    std::vector<uint8_t> triples;
    for (int32_t i = 0; i < palette->numEntries(); ++i) {
        const Tessa::Rgba c = palette->entry(i);
        triples.insert(triples.end(), {Tessa::redOf(c), Tessa::greenOf(c), Tessa::blueOf(c)});
    }
    frame.setPaletteCount(palette->numEntries());
    frame.setPalette(triples.data());
}

// Adds a default property of `type` changed by `change`; false when the
// frame refuses it.
template <class Property, class Change>
bool AddChanged(Tessa::WriteImageFileFrameInterface& frame, int32_t type, Change change) {
    // The frame may give no property or one of another class; the cast then answers null and the
    // chain below stops before using it.
    std::unique_ptr<Tessa::FormatCodecPropertyInterface> p(frame.createProperty(type));
    auto* typed = dynamic_cast<Property*>(p.get());
    return typed && change(*typed) && frame.addProperty(*typed);
}

// Writes one frame of the source; false with `error`.
// What one frame's write came to.
struct FrameResult {
    // What ConvertToTiff() needs to know about a frame besides success: the text to show, whom to
    // blame, and the size after scaling. Damage can be set on a success too, when damaged pictures
    // are allowed.
    std::string error;
    bool outputFault = false;  // the error is the output's, not the input's
    std::string damage;        // the rows could not all be read
    Tessa::Size written;
};

// Writes one frame of the source; false with the result's error.
bool WriteFrame(Tessa::FileReadDescriptorImp& source, Tessa::TiffWriteFile& file, const TiffConvertOptions& options,
                const ConvertCommon& common, FrameResult& result) {
    std::string& error = result.error;
    // These belong to the frame selected in the source, so the caller selects it before calling.
    std::unique_ptr<Tessa::FormatCodecPropertySetIterator> properties(source.properties());
    Tessa::Size sourceSize;
    source.getSize(sourceSize);
    std::unique_ptr<Tessa::RowProviderInterface> rows(
        source.createScaledRowProvider(common.scaleFor(sourceSize), common.resampler));
    if (!rows) {
        error = "no rows can be read from it";
        return false;
    }
    // Taken from the provider and not from the source, as scaling may have changed it.
    const Tessa::Size size = rows->size();
    result.written = size;
    const Tessa::TiffFormatCodec* codec = static_cast<const Tessa::TiffFormatCodec*>(file.codec());
    if (!codec->canWrite(rows->dataModel(), size.width, size.height)) {
        // A colour model the codec cannot write is turned into RGB: 32 bits when the source uses
        // 32, 24 for everything else.
        const Tessa::RgbModel rgb(rows->dataModel().bitsUsed() == 32 ? 32 : 24);
        // release() empties `rows` before reset() stores the wrapper, so the wrapped provider is
        // not deleted here.
        rows.reset(new TessaFilters::PromoteDataModel(rows.release(), rgb));
    }
    std::unique_ptr<Tessa::DataModel> model(rows->dataModel().clone());
    std::unique_ptr<Tessa::WriteImageFileFrameInterface> frame(file.createFrame());
    if (!frame) {
        error = "no frame can be written";
        return false;
    }
    // Height comes first here, unlike in canWrite() above.
    frame->setSize(size.height, size.width);
    frame->setColourKind(model->colourKind());
    frame->setBitsPerPixel(model->bitsPerPixel());
    frame->setBitsUsed(model->bitsUsed());
    SetPalette(*model, *frame);
    bool transparency = false;
    for (int32_t i = 0; i < properties->count(); ++i) {
        const Tessa::FormatCodecPropertyInterface* p = properties->at(i);
        // Layout comes from the options; companion files are written beside
        // the final output once it is in place.
        if (!p || p->type() == Tessa::kPropertyCompression || p->type() == Tessa::kPropertyDataOrganization ||
            dynamic_cast<const Tessa::FormatCodecExternalCorrelation*>(p))
            continue;
        // A property the frame refuses is dropped without an error. Only an accepted transparency
        // counts, so that the default below still steps in when the source's own was refused.
        if (frame->addProperty(*p) && p->type() == Tessa::kPropertyTransparency)
            transparency = true;
    }
    // A 32-bit RGB picture without an accepted transparency property gets the frame's default one.
    if (!transparency && model->colourKind() == Tessa::kColourRgb && model->bitsUsed() == 32) {
        std::unique_ptr<Tessa::FormatCodecPropertyInterface> alpha(frame->createProperty(Tessa::kPropertyTransparency));
        if (alpha)
            frame->addProperty(*alpha);
    }
    // A negative code means no compression was asked for, and the frame keeps its own default.
    // These options come after the copied properties, which left compression and layout out.
    if (options.compression >= 0 &&
        !AddChanged<Tessa::TiffCompression>(*frame, Tessa::kPropertyCompression,
                                            [&](Tessa::TiffCompression& c) { return c.selectCode(options.compression); })) {
        error = "this image cannot be written with that compression";
        return false;
    }
    if (options.tiles > 0 &&
        !AddChanged<Tessa::TiffDataOrganization>(*frame, Tessa::kPropertyDataOrganization,
                                                 [&](Tessa::TiffDataOrganization& o) {
                                                     return o.setOrganization(Tessa::TiffDataOrganization::kTiles) &&
                                                            o.setTileSize(options.tiles, options.tiles);
                                                 })) {
        error = "this image cannot be written in tiles of that size";
        return false;
    }
    if (options.strips > 0 &&
        !AddChanged<Tessa::TiffDataOrganization>(*frame, Tessa::kPropertyDataOrganization,
                                                 [&](Tessa::TiffDataOrganization& o) {
                                                     return o.setOrganization(Tessa::TiffDataOrganization::kStrips) &&
                                                            o.setRowsPerStrip(options.strips);
                                                 })) {
        error = "this image cannot be written in strips of that size";
        return false;
    }
    // Noted now because success is judged below by whether this count went up by exactly one.
    const int32_t before = file.framesWritten();
    ProviderRowIterator iterator(std::move(rows));
    // Multiplied in 64 bits: 50000 x 50000 is 2500000000, more than 32 signed bits hold.
    ProgressBar bar("zel image convert", int64_t(size.width) * size.height, !common.quiet);
    // The callback keeps a reference to `bar`, which is good for as long as rows are fetched,
    // since that happens inside writeFrame().
    if (bar.shown())
        iterator.setProgress([&bar](int32_t done, int32_t total) { bar.update(done, total); });
    file.writeFrame(*frame, iterator);
    // Looked at before the frame count, so that a picture cut short is reported against the input
    // and not as a fault of the output.
    result.damage = DamageOf(source, &iterator);
    if (!result.damage.empty() && !common.allowDamaged) {
        error = result.damage;
        return false;
    }
    if (file.framesWritten() != before + 1) {
        error = file.lastError().empty() ? "the frame could not be written" : file.lastError();
        result.outputFault = true;
        return false;
    }
    return true;
}

}  // namespace

// Answers 1 when the argument was taken, 0 when it is none of these options and -1 with `error`
// when its value is bad. The index moves on only when a value is used, so after a 0 the caller can
// try the same argument elsewhere. An option that lacks its value also gives 0.
int ParseTiffOption(int argc, char** argv, int& i, TiffConvertOptions& o, std::string& error) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--all-frames") {
        o.allFrames = true;
        return 1;
    }
    if (!hasValue || (arg != "--frame" && arg != "--compression" && arg != "--strips" && arg != "--tiles" &&
                      arg != "--tiff-lzw"))
        return 0;
    const std::string value = argv[++i];
    if (arg == "--compression") {
        for (const auto& [name, code] : kCompressions)
            if (value == name)
                o.compression = code;
        if (o.compression < 0) {
            error = "unknown compression '" + value + "' (none, lzw, deflate, packbits, jpeg, g3 or g4)";
            return -1;
        }
        return 1;
    }
    // The other options share one check, each with its own limits. TIFF wants tile sides in
    // multiples of 16: 256 passes, while 100 leaves 4 over and is refused.
    bool ok = true;
    if (arg == "--frame")
        ok = WholeNumber(value, 0, 100000, o.frame);
    else if (arg == "--strips")
        ok = WholeNumber(value, 1, 1L << 30, o.strips);
    else if (arg == "--tiles")
        ok = WholeNumber(value, 16, 1L << 16, o.tiles) && o.tiles % 16 == 0;
    else
        ok = WholeNumber(value, 0, 2, o.lzwMode);
    if (!ok) {
        error = arg == "--tiles" ? "--tiles needs a multiple of 16" : arg + " needs a whole number in its range";
        return -1;
    }
    return 1;
}

// Opens a TIFF with the caller's codec, so that its LZW mode applies, and leaves any other file to
// the registered codecs. The descriptor is given a pointer to that codec, so the codec has to
// outlive it. Both callers make the call inside a try block for library exceptions.
std::unique_ptr<Tessa::FileReadDescriptorImp> OpenImageSource(const std::string& input,
                                                             const Tessa::TiffFormatCodec& tiff) {
    const Tessa::FileSpecifier specifier = Tessa::FileSpecifier::forPath(input);
    auto source = std::make_unique<Tessa::FileReadDescriptorImp>();
    if (tiff.identify(specifier, nullptr) != Tessa::kNotRecognized)
        source->open(specifier, const_cast<Tessa::TiffFormatCodec*>(&tiff), nullptr);
    else
        source->open(specifier, nullptr);
    return source;
}

// Answers the fixed scale when no box is set or the picture is empty, which also avoids dividing
// by zero. Otherwise the tighter side decides: 4000 x 3000 in a box of 800 x 800 gives 0.2 and
// 0.267, so 0.2 and a picture of 800 x 600. The factor is not held at 1: 100 x 100 in the same box
// gives 8.
double ConvertCommon::scaleFor(const Tessa::Size& size) const {
    if (boxWidth <= 0 || boxHeight <= 0 || size.width <= 0 || size.height <= 0)
        return scale;
    // A hair above the fit, so that the side that fits exactly is not cut
    // by a pixel when the product is truncated.
    const double fit = std::min(double(boxWidth) / size.width, double(boxHeight) / size.height);
    // A side of 49 in a box of 1 shows the need: 1.0 / 49 * 49 falls just short of 1 in doubles
    // and would be cut to 0.
    return fit * (1 + 1e-12);
}

// Writes a companion file for each valid placement among the properties, named after the output.
// `source` and `written` are the sizes before and after scaling. On failure the files listed so
// far are removed and `error` names the one that failed; on success they stay listed in `files`,
// so that the caller can still take them back.
bool WritePlacementsBeside(const std::string& output, const Tessa::FormatCodecPropertySetIterator& properties,
                           const Tessa::Size& source, const Tessa::Size& written, int32_t bits, bool tiffOutput,
                           Tessa::CompanionFilesWritten& files, std::string& error) {
    std::set<std::string> names;
    const Tessa::FileSpecifier target = Tessa::FileSpecifier::forPath(output);
    for (int32_t i = 0; i < properties.count(); ++i) {
        auto* c = dynamic_cast<const Tessa::FormatCodecCorrelation*>(properties.at(i));
        if (!c || !c->isValid())
            continue;
        std::unique_ptr<Tessa::FormatCodecExternalCorrelation> out;
        // A placement that came from a companion file keeps its kind. One stored inside the image
        // becomes a world file, except for TIFF output, where WriteFrame() has already offered it
        // to the frame.
        if (auto* e = dynamic_cast<const Tessa::FormatCodecExternalCorrelation*>(c))
            out.reset(static_cast<Tessa::FormatCodecExternalCorrelation*>(e->clone()));
        else if (!tiffOutput)
            out.reset(new Tessa::FormatCodecWorldCorrelation(target));  // GeoTIFF keys have no place there
        else
            continue;
        out->copyPlacement(*c);
        // The ground a pixel covers grows as the picture shrinks.
        double ux = 0, uy = 0;
        out->getPixelSizes(ux, uy);
        // A picture 4000 wide written 1000 wide turns a pixel size of 0.5 into 2. Empty sizes are
        // passed over, since they would divide by zero.
        if (written.width > 0 && written.height > 0 && source.width > 0 && source.height > 0)
            out->setPixelSizes(ux * source.width / written.width, uy * source.height / written.height);
        // Has to come before companionFile() is asked for, so that the path is that of the output
        // and not of the input.
        out->retarget(target);
        // Two placements may lead to the same file name; the first one is written and later ones
        // are skipped.
        if (!names.insert(out->companionFile().path()).second)
            continue;
        out->setImageSize(written.height, written.width);
        out->setBitsUsed(bits);
        try {
            out->write();
            // Listed only once it is written, so that taking back touches no file that was not
            // finished here.
            files.add(out->companionFile().path());
        } catch (Tessa::TESSAException* e) {
            error = "companion file " + out->companionFile().path() + " cannot be written: " + TakeMessage(e);
            files.removeAll();
            return false;
        }
    }
    return true;
}

// Until commit() the work goes to the temporary path, so the early returns leave the target
// unreplaced.
int ConvertToTiff(const std::string& input, const std::string& output, const TiffConvertOptions& options,
                  const ConvertCommon& common) {
    // Messages name the input as the caller wants it shown, which may differ from the path that is
    // read.
    const std::string& name = common.inputName.empty() ? input : common.inputName;
    std::string error;
    const auto imaging = ImagingSession::start(error);
    if (!imaging) {
        ReportFileError(name, "cannot start the imaging library: " + error);
        return kExitFailure;
    }
    const Tessa::TiffFormatCodec codec(options.lzwMode);
    zelplatform::ReplacingFile out(output);
    std::unique_ptr<Tessa::FormatCodecPropertySetIterator> firstProperties;
    Tessa::Size firstSize, firstWritten;
    int32_t firstBits = 0;
    try {
        std::unique_ptr<Tessa::FileReadDescriptorImp> source = OpenImageSource(input, codec);
        const int32_t frames = source->numFrames();
        // One range serves both cases: with three frames, all of them are 0 to 2, and a chosen
        // frame 1 is 1 to 1. A source without frames is refused by the test below, as 0 >= 0.
        const int32_t first = options.allFrames ? 0 : options.frame;
        const int32_t last = options.allFrames ? frames - 1 : options.frame;
        if (first >= frames) {
            ReportFileError(name, "has no frame " + std::to_string(first));
            return kExitFailure;
        }
        // Opened after the input has proved readable, so that a bad input never gets as far as the
        // output.
        if (!out.open()) {
            ReportFileError(output, out.error());
            return kExitFailure;
        }
        // The TIFF writer is given the path and not an open file, so the path is cleared for it
        // first.
        zelplatform::removeFile(out.temporaryPath());
        std::unique_ptr<Tessa::WriteImageFileInterface> base(codec.createWriter());
        auto* file = static_cast<Tessa::TiffWriteFile*>(base.get());
        if (!file->setFileSpecifier(Tessa::FileSpecifier::forPath(out.temporaryPath()))) {
            ReportFileError(output, file->lastError().empty() ? std::string("cannot be created")
                                                               : "cannot be created: " + file->lastError());
            return kExitFailure;
        }
        // The frames go into one file in rising order, and a single failure gives up the whole
        // file.
        for (int32_t i = first; i <= last; ++i) {
            if (!source->selectFrame(i)) {
                ReportFileError(name, "frame " + std::to_string(i) + " cannot be opened");
                return kExitFailure;
            }
            FrameResult result;
            if (!WriteFrame(*source, *file, options, common, result)) {
                ReportFileError(result.outputFault ? output : name, result.error);
                return kExitFailure;
            }
            // Damage without a failed write means damaged pictures are allowed, so it becomes a
            // warning.
            if (!result.damage.empty())
                ReportFileError(name, "warning: " + result.damage + "; written as far as it could be read");
            // The companion files describe the first frame written, also when several frames
            // follow.
            if (i == first) {
                firstProperties.reset(source->properties());
                source->getSize(firstSize);
                firstWritten = result.written;
                firstBits = source->dataModel().bitsUsed();
            }
        }
        base.reset();  // closes the file
        // Only meaningful after the writer is gone; `file` points into it and must not be used
        // from here on.
        if (zelplatform::regularFileSize(out.temporaryPath()) < 0) {
            ReportFileError(output, "the file could not be completed");
            return kExitFailure;
        }
    } catch (Tessa::TESSAException* e) {
        ReportFileError(name, TakeMessage(e));
        return kExitFailure;
    }
    // Companions first, so that a picture whose placement cannot be written
    // never replaces the target; taken back when the picture then fails.
    Tessa::CompanionFilesWritten companions;
    // Passing true for TIFF output leaves placements stored inside the image to the frame itself.
    if (common.companions && firstProperties &&
        !WritePlacementsBeside(output, *firstProperties, firstSize, firstWritten, firstBits, true, companions, error)) {
        ReportFileError(output, error);
        return kExitFailure;
    }
    if (!out.commit()) {
        companions.removeAll();
        ReportFileError(output, out.error());
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace zeltool
