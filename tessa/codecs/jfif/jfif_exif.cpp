#include "tessa/codecs/jfif/jfif_exif.h"

#include <cstring>

namespace Tessa {

namespace {

struct Reader {
  const uint8_t* tiff;
  size_t size;
  bool little;

  bool u16(size_t at, uint32_t& out) const {
    if (at > size || size - at < 2) return false;
    out = little ? uint32_t(tiff[at]) | uint32_t(tiff[at + 1]) << 8
                 : uint32_t(tiff[at]) << 8 | uint32_t(tiff[at + 1]);
    return true;
  }
  bool u32(size_t at, uint32_t& out) const {
    uint32_t a = 0, b = 0;
    if (!u16(at, a) || !u16(at + 2, b)) return false;
    out = little ? a | b << 16 : a << 16 | b;
    return true;
  }
};

constexpr uint32_t kOrientationTag = 0x0112;
constexpr uint32_t kShortType = 3;

}  // namespace

int32_t jfifExifOrientation(const uint8_t* data, size_t size) {
  static const uint8_t kSignature[6] = {'E', 'x', 'i', 'f', 0, 0};
  if (!data || size < sizeof kSignature + 8 || std::memcmp(data, kSignature, sizeof kSignature) != 0) return 0;
  Reader r{data + sizeof kSignature, size - sizeof kSignature, false};
  if (r.tiff[0] == 'I' && r.tiff[1] == 'I')
    r.little = true;
  else if (!(r.tiff[0] == 'M' && r.tiff[1] == 'M'))
    return 0;
  uint32_t magic = 0, directory = 0, entries = 0;
  if (!r.u16(2, magic) || magic != 42 || !r.u32(4, directory) || !r.u16(directory, entries)) return 0;
  for (uint32_t i = 0; i < entries; ++i) {
    const size_t entry = size_t(directory) + 2 + size_t(i) * 12;
    uint32_t tag = 0, type = 0, value = 0;
    if (!r.u16(entry, tag) || !r.u16(entry + 2, type) || !r.u16(entry + 8, value)) return 0;
    if (tag != kOrientationTag) continue;
    if (type != kShortType) return 0;
    // TIFF's values 1 to 8 in the library's codes, as the TIFF codec maps them.
    static const int32_t kCodes[9] = {0, 0, 1, 3, 2, 4, 5, 7, 6};
    return value <= 8 ? kCodes[value] : 0;
  }
  return 0;
}

}  // namespace Tessa
