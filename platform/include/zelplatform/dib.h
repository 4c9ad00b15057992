#pragma once

// Device-independent bitmaps: a 40-byte header, a colour table and rows of
// pixels padded to 4 bytes, bottom row first when the height is positive.
// The platform turns one into a screen-compatible bitmap.

#include "zelplatform/bitmap.h"

#include <cstddef>
#include <cstdint>

namespace zelplatform {

struct BitmapInfoHeader {
    std::uint32_t biSize;
    std::int32_t biWidth;
    std::int32_t biHeight;  // positive: bottom-up rows; negative: top-down
    std::uint16_t biPlanes;
    std::uint16_t biBitCount;
    std::uint32_t biCompression;
    std::uint32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    std::uint32_t biClrUsed;  // 0: all 2^bits entries for depths up to 8
    std::uint32_t biClrImportant;
};
static_assert(sizeof(BitmapInfoHeader) == 40, "the header is 40 bytes");

struct RgbQuad {
    std::uint8_t rgbBlue;
    std::uint8_t rgbGreen;
    std::uint8_t rgbRed;
    std::uint8_t rgbReserved;
};

struct BitmapInfo {
    BitmapInfoHeader bmiHeader;
    RgbQuad bmiColors[1];
};

constexpr std::uint32_t kBiRgb = 0;

// Bytes in one padded row of a device-independent bitmap, or -1 when the
// width or depth is out of range.
std::int64_t dibRowStride(std::int32_t width, std::uint16_t bitsPerPixel);

// A screen-compatible bitmap made from an uncompressed description of 1, 8,
// 24 or 32 bits per pixel and its rows. `infoBytes` is the size of the
// description (header and colour table); colour entries it does not hold
// read as black. Null when the description is inconsistent, `bits` holds
// fewer than |height| rows, or the bitmap would pass kMaxBitmapBytes.
BitmapPtr createDIBitmap(const BitmapInfo& info, std::size_t infoBytes, const void* bits,
                         std::size_t bitsBytes);

}  // namespace zelplatform
