#pragma once
// Moving pixels of any data type (1, 8, 16, 32 or 64 bits) between rows.
// Bit rows are packed most significant bit first.

#include <cstdint>

namespace Tessa {

uint64_t getPixel(const uint8_t* row, int64_t x, int32_t bitsPerPixel);
void setPixel(uint8_t* row, int64_t x, int32_t bitsPerPixel, uint64_t value);

// Copies `count` pixels from column srcX of `src` to column dstX of `dst`.
void copyPixels(const uint8_t* src, int64_t srcX, uint8_t* dst, int64_t dstX, int64_t count,
                int32_t bitsPerPixel);

// Fills `count` pixels from column x with `value`.
void fillPixels(uint8_t* row, int64_t x, int64_t count, int32_t bitsPerPixel, uint64_t value);

}  // namespace Tessa
