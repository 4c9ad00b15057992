#pragma once
// Builds bitmap files byte by byte for the tests.

#include <cstdint>
#include <vector>

#include "codec_test_support.h"

namespace CodecTest {

struct BmpFile {
  uint32_t headerSize = 40;
  int32_t width = 1;
  int32_t height = 1;  // as stored: negative for top-down files
  uint16_t bits = 24;
  uint32_t compression = 0;
  int32_t xPixelsPerMetre = 0;
  int32_t yPixelsPerMetre = 0;
  uint32_t coloursUsed = 0;
  std::vector<uint32_t> table;  // 0xRRGGBB entries
  std::vector<uint32_t> masks;  // red, green, blue; inside headers of 52 bytes and more
  std::vector<Bytes> rows;      // top row first, unpadded
  size_t cut = 0;               // bytes dropped from the end

  Bytes bytes() const {
    const bool core = headerSize < 40;
    const bool masksAfter = !masks.empty() && headerSize < 52;
    const uint32_t entryBytes = core ? 3 : 4;
    const int64_t stride = (int64_t(bits) * width + 31) / 32 * 4;
    const uint32_t offset = 14 + headerSize + (masksAfter ? 12 : 0) + entryBytes * uint32_t(table.size());
    Bytes b{'B', 'M'};
    putLe32(b, 0);
    putLe32(b, 0);
    putLe32(b, offset);
    putLe32(b, headerSize);
    if (core) {
      putLe16(b, uint32_t(width));
      putLe16(b, uint32_t(height));
      putLe16(b, 1);
      putLe16(b, bits);
    } else {
      putLe32(b, uint32_t(width));
      putLe32(b, uint32_t(height));
      putLe16(b, 1);
      putLe16(b, bits);
      putLe32(b, compression);
      putLe32(b, 0);
      putLe32(b, uint32_t(xPixelsPerMetre));
      putLe32(b, uint32_t(yPixelsPerMetre));
      putLe32(b, coloursUsed);
      putLe32(b, 0);
      if (!masksAfter)
        for (uint32_t m : masks) putLe32(b, m);
    }
    b.resize(14 + headerSize, 0);
    if (masksAfter)
      for (uint32_t m : masks) putLe32(b, m);
    for (uint32_t c : table) {
      b.push_back(uint8_t(c));
      b.push_back(uint8_t(c >> 8));
      b.push_back(uint8_t(c >> 16));
      if (!core) b.push_back(0);
    }
    const bool bottomUp = height > 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      Bytes row = rows[bottomUp ? rows.size() - 1 - i : i];
      row.resize(size_t(stride), 0);
      b.insert(b.end(), row.begin(), row.end());
    }
    b.resize(b.size() - cut);
    return b;
  }
};

// Packs pixel values of `bits` each, the first pixel in the high bits.
inline Bytes pack(int bits, const std::vector<int>& values) {
  Bytes out((values.size() * size_t(bits) + 7) / 8, 0);
  for (size_t i = 0; i < values.size(); ++i) {
    const size_t bit = i * size_t(bits);
    out[bit / 8] |= uint8_t(values[i] << (8 - bits - int(bit % 8)));
  }
  return out;
}

}  // namespace CodecTest
