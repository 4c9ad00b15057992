/*
 * Reads, writes, copies and fills pixels addressed by column within one row; copyPixels uses
 * getPixel and setPixel for bits that cannot move as whole bytes, and fillPixels goes through
 * setPixel throughout. Columns are not checked against the row's length.
 */
#include "tessa/image/pixel_ops.h"

#include <cstring>

namespace Tessa {

uint64_t getPixel(const uint8_t* row, int64_t x, int32_t bpp) {
  switch (bpp) {
    // Column 10 is in byte 1 and needs a right shift of 5, since 10 & 7 is 2.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 8: return row[x];
    default: {
      uint64_t v = 0;
      std::memcpy(&v, row + x * (bpp / 8), static_cast<size_t>(bpp / 8));
      return v;
    }
  }
}

void setPixel(uint8_t* row, int64_t x, int32_t bpp, uint64_t value) {
  switch (bpp) {
    case 1: {
      uint8_t mask = static_cast<uint8_t>(0x80u >> (x & 7));
      if (value & 1)
        row[x >> 3] |= mask;
      else
        row[x >> 3] &= static_cast<uint8_t>(~mask);
      break;
    }
    case 8: row[x] = static_cast<uint8_t>(value); break;
    default: std::memcpy(row + x * (bpp / 8), &value, static_cast<size_t>(bpp / 8)); break;
  }
}

void copyPixels(const uint8_t* src, int64_t srcX, uint8_t* dst, int64_t dstX, int64_t count,
                int32_t bpp) {
  if (count <= 0) return;
  if (bpp >= 8) {
    const int64_t b = bpp / 8;
    std::memmove(dst + dstX * b, src + srcX * b, static_cast<size_t>(count * b));
    return;
  }
  if ((srcX & 7) == 0 && (dstX & 7) == 0) {
    int64_t whole = count / 8;
    std::memmove(dst + dstX / 8, src + srcX / 8, static_cast<size_t>(whole));
    // The tail goes bit by bit so that the other bits of the last target byte survive: 19 pixels
    // are 2 whole bytes and 3 single bits.
    for (int64_t i = whole * 8; i < count; ++i) setPixel(dst, dstX + i, 1, getPixel(src, srcX + i, 1));
    return;
  }
  for (int64_t i = 0; i < count; ++i) setPixel(dst, dstX + i, 1, getPixel(src, srcX + i, 1));
}

void fillPixels(uint8_t* row, int64_t x, int64_t count, int32_t bpp, uint64_t value) {
  for (int64_t i = 0; i < count; ++i) setPixel(row, x + i, bpp, value);
}

}  // namespace Tessa
