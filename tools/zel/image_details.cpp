/*
 * Reads facts such as header size, planes and colour tables from BMP, PCX, Targa and GIF files and
 * returns them as labelled text. FormatDetails opens the file, picks a helper by the codec's
 * concrete type and returns an empty list for other codecs or a file that does not open.
 * UnsupportedVariant is a separate entry that works from the path: BMP and PCX codecs supply the
 * reason through identify, while Targa reuses the layout text that its details show.
 */
#include "image_details.h"

#include "tessa/codec/file_reader.h"
#include "tessa/codecs/bmp/bmp_format_codec.h"
#include "tessa/codecs/bmp/bmp_header.h"
#include "tessa/codecs/gif/gif_codec.h"
#include "tessa/codecs/gif/gif_scan.h"
#include "tessa/codecs/pcx/pcx_format_codec.h"
#include "tessa/codecs/pcx/pcx_header.h"
#include "tessa/codecs/targa/targa_codec.h"
#include "tessa/codecs/targa/targa_decoder.h"
#include "tessa/codecs/targa/targa_header.h"

namespace zeltool {

namespace {

const char* YesNo(bool v) { return v ? "yes" : "no"; }

ImageDetails BmpDetails(const Tessa::ImageFileReader& file) {
    BmpHeader h;
    const Tessa::IdentifyResult result = readBmpHeader(file, h).result;
    // A truncated file still gets its header facts. PcxDetails is stricter and accepts kReadable
    // alone.
    if (result != Tessa::kReadable && result != Tessa::kTruncated)
        return {};
    const std::string header = h.coreHeader ? "core" : "Windows";
    ImageDetails d = {
        {"variant", h.bitFields() ? "bit fields" : "uncompressed"},
        {"header", header + ", " + std::to_string(h.headerSize) + " bytes"},
        {"stored bits", std::to_string(h.bitCount)},
        {"planes", std::to_string(h.planes)},
        {"colour table", std::to_string(h.tableEntries()) + " entries"},
        {"top-down", YesNo(h.topDown)},
    };
    // Added after the list because the stored numbers are shown only when the header says the
    // resolution is known.
    d.emplace_back("density", h.resolutionKnown() ? std::to_string(h.xPixelsPerMetre) + " x " +
                                                        std::to_string(h.yPixelsPerMetre) + " pixels per metre"
                                                  : "unknown");
    return d;
}

bool HasPcxTable(const Tessa::ImageFileReader& file, const PcxHeader& h) {
    // The marker is the single byte just before the table, and the table fills the last
    // kPcxTableBytes bytes of the file, hence the extra 1.
    const int64_t markerAt = file.size() - kPcxTableBytes - 1;
    uint8_t marker = 0;
    // The order of tests matters: in a very short file markerAt is negative or falls inside the
    // header, and the comparison stops the chain before readAt is called. A failed read also
    // counts as no table.
    return h.version == 5 && h.depth() == 8 && markerAt >= kPcxHeaderBytes && file.readAt(markerAt, &marker, 1) &&
           marker == kPcxTableMarker;
}

ImageDetails PcxDetails(const Tessa::ImageFileReader& file) {
    PcxHeader h;
    if (readPcxHeader(file, h).result != Tessa::kReadable)
        return {};
    ImageDetails d = {
        {"variant", "version " + std::to_string(h.version) + ", run-length"},
        {"stored bits", std::to_string(h.bitsPerPixel) + " per plane"},
        {"planes", std::to_string(h.planes)},
        {"line bytes", std::to_string(h.bytesPerLine)},
        {"origin", std::to_string(h.xMin) + ", " + std::to_string(h.yMin)},
    };
    // An 8-bit image without a table at the end is listed with the header colours, as a 4-bit one
    // is. Other depths get no colour table line.
    if (h.depth() == 8)
        d.emplace_back("colour table", HasPcxTable(file, h) ? "256 entries at the end" : "16 header colours");
    else if (h.depth() == 4)
        d.emplace_back("colour table", "16 header colours");
    d.emplace_back("density", h.resolutionKnown() ? std::to_string(h.xDpi) + " x " + std::to_string(h.yDpi) +
                                                        " dots per inch"
                                                  : "unknown");
    return d;
}

// Also used by UnsupportedVariant, so the wording serves both as a detail and as a reason. A
// run-length true colour image of 24 bits gives "true colour, run-length, 24 bits".
std::string TargaLayoutText(const TessaCodecs::TargaHeader& h) {
    static const char* const kKinds[] = {"no image", "colour-mapped", "true colour", "gray"};
    const int t = h.baseType();
    // The range check guards the index into the four names; a base type outside 0 to 3 is shown by
    // its raw image type number.
    std::string text = t >= 0 && t <= 3 ? kKinds[t] : "image type " + std::to_string(h.imageType);
    text += h.runLength() ? ", run-length, " : ", ";
    text += std::to_string(h.depth) + " bits";
    if (h.colourMapType == 1)
        text += ", map of " + std::to_string(h.mapLength) + " entries of " + std::to_string(h.mapEntryBits) + " bits";
    if (h.interleaved())
        text += ", interleaved";
    return text;
}

ImageDetails TargaDetails(const Tessa::ImageFileReader& file, const std::string& path) {
    TessaCodecs::TargaLayout layout;
    if (!TessaCodecs::readTargaLayout(file, layout))
        return {};
    const TessaCodecs::TargaHeader& h = layout.header;
    // Two descriptor bits give the storage order: 0x20 set means top row first, 0x10 set means
    // right to left. A descriptor of 0x30 gives "top first, right to left", and 0 gives "bottom
    // first".
    ImageDetails d = {
        {"variant", TargaLayoutText(h)},
        {"stored rows", std::string(h.descriptor & 0x20 ? "top first" : "bottom first") +
                            (h.descriptor & 0x10 ? ", right to left" : "")},
        {"footer", layout.hasSignature ? "yes" : "no"},
    };
    // Shown for colour-mapped images whose map does not start at entry 0.
    if (h.baseType() == 1 && h.firstMapEntry)
        d.emplace_back("first map entry", std::to_string(h.firstMapEntry));
    TessaCodecs::TargaDecoder decoder;
    // The decoder is opened last in the condition, so files that are not 32-bit true colour skip
    // that work. hasAlpha is asked only after a successful open; if opening fails, the line is
    // left out and the other details stand.
    if (h.baseType() == 2 && h.depth == 32 && decoder.open(Tessa::FileSpecifier::forPath(path)))
        d.emplace_back("alpha", decoder.hasAlpha() ? "yes" : "no (fourth byte ignored)");
    return d;
}

ImageDetails GifDetails(const Tessa::ImageFileReader& file) {
    // Six bytes are read into seven, so the zero left at the end terminates the text for the
    // string conversions below.
    char version[7] = {};
    if (!file.readAt(0, version, 6))
        return {};
    const TessaCodecs::GifImageInfo info = TessaCodecs::scanGif(file);
    // With no image found there is no interlace flag to show, so the version stands alone.
    if (!info.found)
        return {{"version", version}};
    return {{"version", version}, {"interlaced", YesNo(info.interlaced)}};
}

}  // namespace

ImageDetails FormatDetails(const Tessa::ImageFormatCodec& codec, const std::string& path) {
    Tessa::ImageFileReader file(Tessa::FileSpecifier::forPath(path));
    if (!file.isOpen())
        return {};
    if (dynamic_cast<const BmpFormatCodec*>(&codec))
        return BmpDetails(file);
    if (dynamic_cast<const PcxFormatCodec*>(&codec))
        return PcxDetails(file);
    if (dynamic_cast<const TargaFormatCodec*>(&codec))
        return TargaDetails(file, path);
    if (dynamic_cast<const GifFormatCodec*>(&codec))
        return GifDetails(file);
    return {};
}

std::string UnsupportedVariant(const Tessa::ImageFormatCodec& codec, const std::string& path) {
    // Stays empty for codecs not tested below, which the caller takes as "no reason given".
    std::string reason;
    const Tessa::FileSpecifier specifier = Tessa::FileSpecifier::forPath(path);
    // The result of identify is dropped because the text it writes to reason is what is wanted.
    if (auto* bmp = dynamic_cast<const BmpFormatCodec*>(&codec))
        bmp->identify(specifier, reason);
    else if (auto* pcx = dynamic_cast<const PcxFormatCodec*>(&codec))
        pcx->identify(specifier, reason);
    else if (dynamic_cast<const TargaFormatCodec*>(&codec)) {
        // For Targa this describes the layout without judging it, so the text is a reason only
        // once the caller knows that the codec refused the file.
        Tessa::ImageFileReader file(specifier);
        TessaCodecs::TargaLayout layout;
        if (TessaCodecs::readTargaLayout(file, layout))
            reason = TargaLayoutText(layout.header);
    }
    return reason;
}

}  // namespace zeltool
