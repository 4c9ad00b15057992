#pragma once
// Builds PCX files byte by byte for the tests.

#include <cstdint>
#include <vector>

#include "../bmp/codec_test_support.h"

namespace CodecTest {

struct PcxFile {
  uint8_t manufacturer = 10;
  uint8_t version = 5;
  uint8_t encoding = 1;
  uint8_t bits = 8;
  uint8_t planes = 1;
  int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  uint16_t xDpi = 0, yDpi = 0;
  std::vector<uint8_t> headerColours;  // up to 48 bytes
  int32_t bytesPerLine = -1;           // -1: enough for the width
  uint16_t paletteInfo = 1;
  Bytes coded;                // scan lines, already coded
  std::vector<uint8_t> table;  // 768 bytes after the marker, when given
  uint8_t marker = 12;

  Bytes bytes() const {
    Bytes b(128, 0);
    b[0] = manufacturer;
    b[1] = version;
    b[2] = encoding;
    b[3] = bits;
    auto put16 = [&b](size_t at, uint32_t v) {
      b[at] = uint8_t(v);
      b[at + 1] = uint8_t(v >> 8);
    };
    put16(4, uint16_t(xMin));
    put16(6, uint16_t(yMin));
    put16(8, uint16_t(xMax));
    put16(10, uint16_t(yMax));
    put16(12, xDpi);
    put16(14, yDpi);
    std::copy(headerColours.begin(), headerColours.end(), b.begin() + 16);
    b[65] = planes;
    const int32_t width = int32_t(xMax) - xMin + 1;
    put16(66, uint32_t(bytesPerLine >= 0 ? bytesPerLine : (width * bits + 7) / 8));
    put16(68, paletteInfo);
    b.insert(b.end(), coded.begin(), coded.end());
    if (!table.empty()) {
      b.push_back(marker);
      b.insert(b.end(), table.begin(), table.end());
    }
    return b;
  }
};

// Codes bytes as literals, each byte of 192 or more as a run of one.
inline Bytes literal(const Bytes& line) {
  Bytes out;
  for (uint8_t v : line) {
    if (v >= 192) out.push_back(0xC1);
    out.push_back(v);
  }
  return out;
}

inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace CodecTest
