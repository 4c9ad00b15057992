/*
 * Parses the fixed PCX header and sorts files into three groups: not PCX, PCX of a kind that is
 * not read, with a reason, and readable. The cheap signature tests come first, so a reason is
 * given only for files that pass them.
 */
#include "tessa/codecs/pcx/pcx_header.h"

#include <cstring>

using namespace Tessa;

namespace {

PcxHeaderCheck answer(IdentifyResult result, std::string reason = std::string()) {
  PcxHeaderCheck check;
  check.result = result;
  check.reason = std::move(reason);
  return check;
}

bool readableLayout(uint8_t bits, uint8_t planes) {
  return (bits == 1 && (planes == 1 || planes == 4)) || (bits == 4 && planes == 1) ||
         (bits == 8 && (planes == 1 || planes == 3));
}

}  // namespace

// h is reset first, so a refused file leaves no values from an earlier one; width and height stay
// unset until the bounds have passed.
PcxHeaderCheck readPcxHeader(const ImageFileReader& file, PcxHeader& h) {
  h = PcxHeader();
  uint8_t b[kPcxHeaderBytes];
  if (!file.readAt(0, b, kPcxHeaderBytes) || b[0] != 10) return answer(kNotRecognized);
  h.version = b[1];
  if (h.version == 1 || h.version == 4 || h.version > 5 || b[2] != 1) return answer(kNotRecognized);
  h.bitsPerPixel = b[3];
  h.xMin = static_cast<int16_t>(le16(b + 4));
  h.yMin = static_cast<int16_t>(le16(b + 6));
  h.xMax = static_cast<int16_t>(le16(b + 8));
  h.yMax = static_cast<int16_t>(le16(b + 10));
  h.xDpi = le16(b + 12);
  h.yDpi = le16(b + 14);
  std::memcpy(h.headerColours, b + 16, sizeof h.headerColours);
  h.planes = b[65];
  h.bytesPerLine = le16(b + 66);
  h.paletteInfo = le16(b + 68);

  if (!readableLayout(h.bitsPerPixel, h.planes))
    return answer(kUnsupportedVariant, std::to_string(h.bitsPerPixel) + " bits in " +
                                           std::to_string(h.planes) + " planes");
  // Both bounds are inclusive, so 0 to 639 gives 640. The 32-bit arithmetic also holds the extreme
  // -32768 to 32767, which gives 65536.
  const int32_t width = int32_t(h.xMax) - h.xMin + 1;
  const int32_t height = int32_t(h.yMax) - h.yMin + 1;
  if (width < 1 || height < 1)
    return answer(kUnsupportedVariant,
                  "image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
  h.width = width;
  h.height = height;
  // bytesPerLine counts one plane, so planes is left out: 641 pixels of 1 bit need (641 + 7) / 8 =
  // 81 bytes.
  if (h.bytesPerLine < (int64_t(width) * h.bitsPerPixel + 7) / 8)
    return answer(kUnsupportedVariant, std::to_string(h.bytesPerLine) + " bytes per line for " +
                                           std::to_string(width) + " pixels");
  return answer(kReadable);
}
