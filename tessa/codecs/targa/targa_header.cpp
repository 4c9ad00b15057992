/*
 * Translates between the 18 header bytes and TargaHeader, finds the optional footer, and judges
 * whether a layout can be read. readTargaLayout() fills a TargaLayout from the file and
 * identifyTargaLayout() grades it, while decodable() is the strict test that both the grading and
 * the decoder's open() rely on. The decoder counts on that test for a nonzero width and 1 to 4
 * bytes a pixel.
 */
#include "tessa/codecs/targa/targa_header.h"

#include <cstring>

#include "tessa/codec/format_codec.h"

namespace TessaCodecs {

const char kTargaSignature[16] = {'T', 'R', 'U', 'E', 'V', 'I', 'S', 'I',
                                  'O', 'N', '-', 'X', 'F', 'I', 'L', 'E'};

TargaHeader TargaHeader::parse(const uint8_t b[kTargaHeaderBytes]) {
  TargaHeader h;
  h.idLength = b[0];
  h.colourMapType = b[1];
  h.imageType = b[2];
  h.firstMapEntry = Tessa::le16(b + 3);
  h.mapLength = Tessa::le16(b + 5);
  h.mapEntryBits = b[7];
  // Bytes 8 to 11 are not kept, and store() writes them as zero.
  h.width = Tessa::le16(b + 12);
  h.height = Tessa::le16(b + 14);
  h.depth = b[16];
  h.descriptor = b[17];
  return h;
}

void TargaHeader::store(uint8_t b[kTargaHeaderBytes]) const {
  std::memset(b, 0, kTargaHeaderBytes);
  // Writes the low byte first whatever the host's byte order: 0x0102 is stored as 02, 01.
  auto put16 = [&](int at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  b[0] = idLength;
  b[1] = colourMapType;
  b[2] = imageType;
  put16(3, firstMapEntry);
  put16(5, mapLength);
  b[7] = mapEntryBits;
  put16(12, width);
  put16(14, height);
  b[16] = depth;
  b[17] = descriptor;
}

int TargaHeader::orientationCode() const {
  static const int kCodes[4] = {2, 3, 0, 1};
  // Descriptor 0x00 gives code 2, 0x10 gives 3, 0x20 gives 0 and 0x30 gives 1.
  return kCodes[(descriptor >> 4) & 3];
}

bool TargaHeader::decodable() const {
  if (width == 0 || height == 0 || interleaved()) return false;
  const bool wideEntries =
      mapEntryBits == 15 || mapEntryBits == 16 || mapEntryBits == 24 || mapEntryBits == 32;
  switch (baseType()) {
    case 1: return depth == 8 && colourMapType == 1 && mapLength >= 1 && mapLength <= 256 && wideEntries;
    case 2: return depth == 15 || depth == 16 || depth == 24 || depth == 32;
    case 3: return depth == 8;
    default: return false;
  }
}

bool readTargaLayout(const Tessa::ImageFileReader& file, TargaLayout& out) {
  uint8_t head[kTargaHeaderBytes];
  if (!file.readAt(0, head, kTargaHeaderBytes)) return false;
  out = TargaLayout();
  out.header = TargaHeader::parse(head);
  // First-version files have no footer and may be shorter than header and
  // footer together.
  uint8_t foot[kTargaFooterBytes];
  // The signature fills bytes 8 to 23 of the footer and has no terminating zero, so exactly 16
  // bytes are compared. A file under 44 bytes is taken to have no footer.
  if (file.size() >= kTargaHeaderBytes + kTargaFooterBytes &&
      file.readAt(file.size() - kTargaFooterBytes, foot, kTargaFooterBytes) &&
      std::memcmp(foot + 8, kTargaSignature, sizeof kTargaSignature) == 0) {
    out.hasSignature = true;
    out.extensionOffset = Tessa::le32(foot);
  }
  return true;
}

int identifyTargaLayout(const TargaLayout& layout) {
  const TargaHeader& h = layout.header;
  const int b = h.pixelBytes();
  if (!layout.hasSignature) {
    // Without the signature every field must look like a Targa header. The
    // interleaving bits mark an old but real variant only when they are the
    // one thing wrong.
    const bool fieldsPlausible = h.colourMapType <= 1 && h.width != 0 && h.height != 0 && b >= 1 &&
                                 b <= 4 && h.mapEntryBits % 8 == 0;
    if (!fieldsPlausible) return Tessa::kNotRecognized;
    if (h.interleaved()) return Tessa::kUnsupportedVariant;
    const int t = h.baseType();
    // Type 10 at depth 24 has t 2 and b 3 and passes; type 2 at depth 8 has b 1 and is turned
    // away.
    if (!((t == 1 || t == 3) ? b == 1 : t == 2 && b >= 2)) return Tessa::kNotRecognized;
  }
  // From here on the file counts as Targa, by signature or by plausible fields, so a bad value
  // gives kUnsupportedVariant and no longer kNotRecognized.
  if (b < 1 || b > 4) return Tessa::kUnsupportedVariant;
  const int t = h.baseType();
  if (t == 1 && (h.mapLength < 1 || h.mapLength > 256)) return Tessa::kUnsupportedVariant;
  if (t < 1 || t > 3) return Tessa::kUnsupportedVariant;
  return h.decodable() ? Tessa::kReadable : Tessa::kUnsupportedVariant;
}

}  // namespace TessaCodecs
