#pragma once

#include "tessa/tessa_export.h"

// RGBA colours as the library stores them, and the colour value record
// that colour-mapping operations exchange.

#include <cstdint>

namespace Tessa {

// An RGBA colour held in a 32-bit value whose little-endian bytes are
// red, green, blue, alpha: red in the low byte, alpha in the top byte.
using Rgba = uint32_t;

constexpr Rgba makeRgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
  return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16) | ((a & 0xFF) << 24);
}
constexpr uint8_t redOf(Rgba c) { return static_cast<uint8_t>(c); }
constexpr uint8_t greenOf(Rgba c) { return static_cast<uint8_t>(c >> 8); }
constexpr uint8_t blueOf(Rgba c) { return static_cast<uint8_t>(c >> 16); }
constexpr uint8_t alphaOf(Rgba c) { return static_cast<uint8_t>(c >> 24); }

// Writes a colour as the four bytes of an RGB pixel, and reads one back.
inline void storeRgba(uint8_t* p, Rgba c) {
  p[0] = redOf(c);
  p[1] = greenOf(c);
  p[2] = blueOf(c);
  p[3] = alphaOf(c);
}
inline Rgba loadRgba(const uint8_t* p) { return makeRgba(p[0], p[1], p[2], p[3]); }

// A colour in the terms of one model: an RGBA colour, a gray byte, a
// palette index or a bit, in the low bytes of `value`; `modelType` (a
// ModelType code) says which.
struct TESSA_EXPORT ColorValue {
  uint32_t value = 0;
  uint32_t spare = 0;
  int32_t modelType = 0;
};

// gray = 0.299 r + 0.587 g + 0.114 b + 0.5, truncated; formed in extended
// precision so that results match to the last unit.
inline uint8_t grayOf(uint32_t r, uint32_t g, uint32_t b) {
  long double v = 0.299L * r + 0.587L * g + 0.114L * b + 0.5L;
  if (v >= 255.0L) return 255;
  return static_cast<uint8_t>(v);
}
inline uint8_t grayOf(Rgba c) { return grayOf(redOf(c), greenOf(c), blueOf(c)); }

}  // namespace Tessa
