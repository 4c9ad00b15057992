/*
 * Tests a file's closing trailer for a fixed 16-byte mark and a little-endian type at offset 26;
 * both must match.
 */
#include "tessa/codecs/ig4/raster_edit_trailer.h"

#include <cstring>

namespace TessaCodecs {

namespace {
constexpr uint8_t kMark[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0x1A, 0x1A, 0x55, 0x64, 0x73, 0x82, 0x43, 0x4A};
constexpr int kTypeOffset = 26;
}  // namespace

bool hasRasterEditTrailer(const Tessa::ImageFileReader& file, uint16_t type) {
  // A file exactly as long as the trailer is refused too, as it has nothing before it.
  if (file.size() <= kRasterEditTrailerBytes) return false;
  uint8_t head[kTypeOffset + 2];
  if (!file.readAt(file.size() - kRasterEditTrailerBytes, head, sizeof head)) return false;
  return std::memcmp(head, kMark, sizeof kMark) == 0 && Tessa::le16(head + kTypeOffset) == type;
}

}  // namespace TessaCodecs
