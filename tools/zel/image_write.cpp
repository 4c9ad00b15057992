/*
 * Writes a picture to disk in the format its file extension names. The table of writers maps an
 * extension to a codec, and the main function then takes that codec, a data model and a source of
 * rows. It widens the palette where the format needs it, asks the codec whether it can hold the
 * result, and has it write under a temporary name beside the target. The target is replaced as the
 * last step, so each failure before that leaves the earlier file as it was. Errors come back as
 * text that names the target, not the temporary file.
 */
#include "image_write.h"

#include "cli.h"
#include "image_session.h"

#include "tessa/codec/property_values.h"
#include "tessa/codec/write_interfaces.h"
#include "tessa/codecs/jfif/jfif_codec.h"
#include "tessa/codecs/bmp/bmp_format_codec.h"
#include "tessa/codecs/pcx/pcx_format_codec.h"
#include "tessa/codecs/png/png_format_codec.h"
#include "tessa/codecs/targa/targa_codec.h"
#include "tessa/codecs/tiff/tiff_codec.h"
#include "tessa/session/exceptions.h"
#include "zelplatform/files.h"
#include "zelplatform/replacing_file.h"

#include <algorithm>
#include <vector>

namespace zeltool {

namespace {

// Gives every codec class a plain function of the same signature, so that the table below can hold
// a pointer to it and create the codec when asked.
template <class Codec>
std::unique_ptr<Tessa::ImageFormatCodec> Make() {
    return std::make_unique<Codec>();
}

// One row per output extension.
const ImageWriter kWriters[] = {
    {".png", "PNG", &Make<Tessa::PngFormatCodec>},
    {".jpg", "JPEG", &Make<Tessa::JfifFormatCodec>},
    {".jpeg", "JPEG", &Make<Tessa::JfifFormatCodec>},
    {".bmp", "BMP", &Make<BmpFormatCodec>},
    {".pcx", "PCX", &Make<PcxFormatCodec>},
    {".tga", "Targa", &Make<TargaFormatCodec>, true},
    {".tif", "TIFF", &Make<Tessa::TiffFormatCodec>},
    {".tiff", "TIFF", &Make<Tessa::TiffFormatCodec>},
};

// A palette model widened to what the codec writes: PCX holds 8-bit
// indexes into 256 entries, BMP indexes of 2, 4 or 8 bits, Targa 8-bit
// indexes. Every index the rows can hold gets an entry (black past the
// image's own): damaged rows carry index 255 whatever the palette's size.
// Null when the model fits as it is.
std::unique_ptr<Tessa::DataModel> FitPalette(const Tessa::ImageFormatCodec& codec, const Tessa::DataModel& model) {
    // Models without a palette need no widening, so the caller goes on with the one it has.
    auto* palette = dynamic_cast<const Tessa::RgbPalettedModel*>(&model);
    if (!palette)
        return nullptr;
    int32_t bits = palette->bitsUsed();
    int32_t count = palette->numEntries();
    if (dynamic_cast<const PcxFormatCodec*>(&codec)) {
        bits = 8;
        count = 256;
    } else if (dynamic_cast<const BmpFormatCodec*>(&codec)) {
        // Rounds up to the next index width in the list: a 3-bit palette becomes 4 bits, and a
        // 5-bit one 8.
        bits = bits <= 2 ? 2 : bits <= 4 ? 4 : 8;
    } else if (dynamic_cast<const TargaFormatCodec*>(&codec)) {
        bits = 8;
    }
    // The count grows to cover every index of that width but never shrinks. A 3-bit palette of 5
    // entries bound for BMP has become 4 bits, so it gets 1 << 4 = 16 entries, and 5 to 15 stay
    // black. Codecs without a branch above keep their bit width but still have the count filled
    // up, so 4 bits with 10 entries become 16 entries.
    count = std::max(count, 1 << std::min(bits, 8));
    if (bits == palette->bitsUsed() && count == palette->numEntries())
        return nullptr;
    std::vector<Tessa::Rgba> entries(256, Tessa::makeRgba(0, 0, 0));
    for (int32_t i = 0; i < palette->numEntries(); ++i)
        entries[static_cast<size_t>(i)] = palette->entry(i);
    return std::make_unique<Tessa::RgbPalettedModel>(bits, count, entries.data());
}

// Hands the palette over as packed red, green, blue bytes, three per entry and without alpha.
// Models without a palette leave the frame alone.
void SetPalette(const Tessa::DataModel& model, Tessa::WriteImageFileFrameInterface& frame) {
    auto* palette = dynamic_cast<const Tessa::RgbPalettedModel*>(&model);
    if (!palette)
        return;
    const int32_t count = palette->numEntries();
    std::vector<uint8_t> triples;
    for (int32_t i = 0; i < count; ++i) {
        const Tessa::Rgba c = palette->entry(i);
        triples.insert(triples.end(), {Tessa::redOf(c), Tessa::greenOf(c), Tessa::blueOf(c)});
    }
    // The count goes first because setPalette receives a bare pointer with no length.
    frame.setPaletteCount(count);
    frame.setPalette(triples.data());
}

// Offers each property to the frame and lets the frame decide: one it refuses is simply left out.
// Null properties mean that the source had none to carry.
void AddProperties(const Tessa::DataModel& model, const Tessa::FormatCodecPropertySetIterator* properties,
                   Tessa::WriteImageFileFrameInterface& frame) {
    bool transparency = false;
    if (properties) {
        for (int32_t i = 0; i < properties->count(); ++i) {
            const Tessa::FormatCodecPropertyInterface* p = properties->at(i);
            // Companion files would be named after the temporary file the
            // codec writes; they are not carried over.
            if (!p || p->type() == Tessa::kPropertyCorrelation)
                continue;
            // Only a transparency property that the frame accepted counts, so a refused one still
            // lets the step below try to keep the alpha.
            if (frame.addProperty(*p) && p->type() == Tessa::kPropertyTransparency)
                transparency = true;
        }
    }
    // RGB rows whose alpha carries something keep it.
    if (!transparency && model.colourKind() == Tessa::kColourRgb && model.bitsUsed() == 32) {
        // The test is on bits used, not bits per pixel: RGB stored in 32 bits with only 24 used
        // has no alpha to keep. A null answer means the frame offers no such property, and the
        // picture is then written without it.
        std::unique_ptr<Tessa::FormatCodecPropertyInterface> alpha(frame.createProperty(Tessa::kPropertyTransparency));
        if (alpha)
            frame.addProperty(*alpha);
    }
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // An empty search text matches at every position, so the loop would keep inserting text
    // instead of replacing any.
    if (from.empty())
        return;
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not replaced again: turning "a" into "aa" ends after one pass.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// A codec's message names the temporary file it wrote; the user knows
// only the target.
std::string NamingTarget(std::string message, const std::string& temporary, const std::string& target) {
    // The full path is replaced first, since changing the base name first would break up the path
    // this call looks for. The second call catches messages that give the file name alone.
    ReplaceAll(message, temporary, target);
    ReplaceAll(message, BaseName(temporary), BaseName(target));
    return message;
}

// What a format takes, for a picture it refuses.
std::string RefusalText(const Tessa::ImageFormatCodec& codec, const Tessa::DataModel& model, int32_t width,
                        int32_t height) {
    // Stays in place for codecs without a branch below, such as PNG and TIFF.
    const char* takes = "this format cannot hold the picture";
    if (dynamic_cast<const PcxFormatCodec*>(&codec))
        takes = "PCX output takes palette, gray or bitonal pictures";
    else if (dynamic_cast<const BmpFormatCodec*>(&codec))
        takes = "BMP output takes RGB, palette, gray or bitonal pictures whose file stays within 4 GiB";
    else if (dynamic_cast<const Tessa::JfifFormatCodec*>(&codec))
        takes = "JPEG output takes RGB or gray pictures";
    else if (dynamic_cast<const TargaFormatCodec*>(&codec))
        takes = "Targa output takes RGB, palette or gray pictures";
    const char* kind = model.colourKind() == Tessa::kColourRgb       ? "RGB"
                       : model.colourKind() == Tessa::kColourPalette ? "palette"
                       : model.colourKind() == Tessa::kColourGray    ? "gray"
                                                                     : "bitonal";
    // For an RGB picture sent to PCX this reads "PCX output takes palette, gray or bitonal
    // pictures; this one is RGB, 640 x 480".
    return std::string(takes) + "; this one is " + kind + ", " + std::to_string(width) + " x " +
           std::to_string(height);
}

}  // namespace

// Every extension in the table starts with its dot, so none is the ending of another and the order
// of rows does not matter: "a.tiff" does not end with ".tif". The answer points into the static
// table and must not be freed.
const ImageWriter* FindImageWriter(const std::string& path) {
    for (const ImageWriter& w : kWriters)
        if (EndsWithIgnoringCase(path, w.extension))
            return &w;
    return nullptr;
}

std::string KnownImageExtensions() {
    std::string list;
    for (const ImageWriter& w : kWriters)
        list += (list.empty() ? "" : ", ") + std::string(w.extension);
    return list;
}

bool WriteImageFile(const Tessa::ImageFormatCodec& codec, const std::string& path,
                    const Tessa::DataModel& imageModel, int32_t width, int32_t height,
                    const Tessa::FormatCodecPropertySetIterator* properties, Tessa::RowIteratorInterface& rows,
                    std::string& error, const std::function<std::string()>& beforeCommit,
                    zelplatform::ReplacingFile::Flush flush) {
    // Owns the widened palette for the whole call, since the model reference below may point into
    // it.
    const std::unique_ptr<Tessa::DataModel> fitted = FitPalette(codec, imageModel);
    const Tessa::DataModel& model = fitted ? *fitted : imageModel;
    // Asked with the widened model, as that is what gets written, and before a temporary file
    // exists, so a refusal leaves nothing on disk.
    if (!codec.canWrite(model, width, height)) {
        error = RefusalText(codec, model, width, height);
        return false;
    }
    // The codec writes a fresh, exclusively created file beside the target,
    // which replaces the target only once it is complete.
    zelplatform::ReplacingFile output(path, flush);
    if (!output.open()) {
        error = output.error();
        return false;
    }
    // Codecs that create their file exclusively need the reserved name
    // free; one that finds it taken again refuses instead of following it.
    zelplatform::removeFile(output.temporaryPath());
    try {
        // The writer and its frame live only inside this try block, so both are destroyed before
        // the callback runs and the file is put in place.
        std::unique_ptr<Tessa::WriteImageFileInterface> file(codec.createWriter());
        if (!file || !file->setFileSpecifier(Tessa::FileSpecifier::forPath(output.temporaryPath()))) {
            error = "this format has no writer";
            return false;
        }
        std::unique_ptr<Tessa::WriteImageFileFrameInterface> frame(file->createFrame());
        // Height comes before width here, the reverse of this function's own parameters.
        frame->setSize(height, width);
        frame->setColourKind(model.colourKind());
        frame->setBitsPerPixel(model.bitsPerPixel());
        frame->setBitsUsed(model.bitsUsed());
        SetPalette(model, *frame);
        AddProperties(model, properties, *frame);
        // The rows are pulled from the iterator here, after size, layout, palette and properties
        // have all been set on the frame.
        file->writeFrame(*frame, rows);
    } catch (Tessa::TESSAException* e) {
        error = NamingTarget(TakeMessage(e), output.temporaryPath(), path);
        return false;
    }
    if (beforeCommit) {
        // The answer overwrites the error text either way; an empty one lets the commit go ahead.
        error = beforeCommit();
        if (!error.empty())
            return false;
    }
    if (!output.commit()) {
        error = output.error();
        return false;
    }
    return true;
}

}  // namespace zeltool
