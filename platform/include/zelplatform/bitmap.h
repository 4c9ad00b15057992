#pragma once

// Device-dependent bitmaps: a width, a height, colour planes, bits per pixel
// and the pixels. The backend defines what a Bitmap holds; callers only see
// handles, which they own.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zelplatform {

// A colour as red, green and blue bytes packed 0x00BBGGRR.
using Colour = std::uint32_t;

constexpr Colour makeColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return Colour(red) | (Colour(green) << 8) | (Colour(blue) << 16);
}
constexpr std::uint8_t redOf(Colour c) { return std::uint8_t(c & 0xFF); }
constexpr std::uint8_t greenOf(Colour c) { return std::uint8_t((c >> 8) & 0xFF); }
constexpr std::uint8_t blueOf(Colour c) { return std::uint8_t((c >> 16) & 0xFF); }

constexpr Colour kWhite = makeColour(255, 255, 255);
constexpr Colour kBlack = makeColour(0, 0, 0);

// What a bitmap reports about itself.
struct BitmapFormat {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bytesPerRow = 0;  // rows of initial pixels are padded to an even byte count
    std::uint16_t planes = 0;
    std::uint16_t bitsPerPixel = 0;
};

class Bitmap;

struct BitmapDeleter {
    void operator()(Bitmap* bitmap) const noexcept;
};
using BitmapPtr = std::unique_ptr<Bitmap, BitmapDeleter>;

// The largest pixel store one bitmap may take. Larger requests fail rather
// than exhaust memory.
constexpr std::uint64_t kMaxBitmapBytes = 256u * 1024u * 1024u;

// Bytes in one row of initial pixels for a bitmap of this width and depth
// (padded to a multiple of 2), or -1 when the depth is not supported or the
// row would not fit the bitmap limit.
std::int64_t bitmapRowBytes(std::int32_t width, std::uint16_t bitsPerPixel);

// Creates a bitmap. Supported: one plane of 1 (0 black, 1 white), 24 or 32
// bits per pixel (blue, green, red bytes, then one unused byte at 32 bits).
// `bits`, when given, holds the initial pixels as rows of bitmapRowBytes()
// bytes, top row first, and must have at least height rows; without it the
// pixels start black. Returns null for a size below 1x1, an unsupported
// format, too little initial data or a pixel store over kMaxBitmapBytes.
BitmapPtr createBitmap(std::int32_t width, std::int32_t height, std::uint16_t planes,
                       std::uint16_t bitsPerPixel, const void* bits = nullptr,
                       std::size_t bitsSize = 0);

// The depth of the screen, and a bitmap in that format (pixels start black).
std::uint16_t screenBitsPerPixel();
BitmapPtr createScreenCompatibleBitmap(std::int32_t width, std::int32_t height);

BitmapFormat getBitmapFormat(const Bitmap& bitmap);

// The bitmap's pixels as colours, top row first, width * height entries.
std::vector<Colour> readBitmapPixels(const Bitmap& bitmap);

// Row y (0 is the top) as width colours into `row`; false when y is outside.
bool readBitmapRow(const Bitmap& bitmap, std::int32_t y, Colour* row);

// The stored pixels as createBitmap() takes them: rows of bitmapRowBytes()
// bytes, top row first. With the format, enough to make an equal bitmap.
const std::vector<std::uint8_t>& bitmapBits(const Bitmap& bitmap);

}  // namespace zelplatform
