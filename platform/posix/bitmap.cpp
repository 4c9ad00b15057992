/*
 * Creates, reads and destroys bitmaps held as plain bytes, top row first. Creation checks the
 * depth, the row size and the total size before it allocates, so each bitmap made here holds
 * exactly bytesPerRow times height bytes. The pixel reads depend on that, as they check no bounds
 * themselves. Whole-row and whole-bitmap readers turn the stored bytes into colours.
 */
#include "bitmap_store.h"

#include <cstring>
#include <new>

namespace zelplatform {

namespace {

// Bitmap::pixel treats any depth other than 1 and 24 as four bytes per pixel, so a depth added
// here needs its own case there.
bool supportedDepth(std::uint16_t bitsPerPixel) {
    return bitsPerPixel == 1 || bitsPerPixel == 24 || bitsPerPixel == 32;
}

}  // namespace

std::int64_t bitmapRowBytes(std::int32_t width, std::uint16_t bitsPerPixel) {
    if (width < 1 || !supportedDepth(bitsPerPixel))
        return -1;
    const std::uint64_t bits = std::uint64_t(width) * bitsPerPixel;  // below 2^37
    // Rounds up to whole 16-bit units: 3 pixels of 24 bits are 72 bits, giving 87 / 16 = 5 units,
    // or 10 bytes.
    const std::uint64_t bytes = (bits + 15) / 16 * 2;
    return bytes > kMaxBitmapBytes ? -1 : std::int64_t(bytes);
}

void BitmapDeleter::operator()(Bitmap* bitmap) const noexcept {
    // The surface would otherwise keep a pointer to freed memory.
    if (bitmap && bitmap->selectedIn)
        bitmap->selectedIn->selected = nullptr;
    delete bitmap;
}

BitmapPtr createBitmap(std::int32_t width, std::int32_t height, std::uint16_t planes,
                       std::uint16_t bitsPerPixel, const void* bits, std::size_t bitsSize) {
    if (width < 1 || height < 1 || planes != 1 || !supportedDepth(bitsPerPixel))
        return nullptr;
    const std::int64_t rowBytes = bitmapRowBytes(width, bitsPerPixel);
    if (rowBytes < 0)
        return nullptr;
    // rowBytes <= kMaxBitmapBytes and height < 2^31: the product fits 64 bits.
    const std::uint64_t total = std::uint64_t(rowBytes) * std::uint64_t(height);
    if (total > kMaxBitmapBytes)
        return nullptr;
    // A longer buffer is accepted and its excess ignored; without one the pixels stay zero, which
    // reads as black.
    if (bits && bitsSize < total)
        return nullptr;

    BitmapFormat format;
    format.width = width;
    format.height = height;
    format.bytesPerRow = std::int32_t(rowBytes);
    format.planes = planes;
    format.bitsPerPixel = bitsPerPixel;
    try {
        std::vector<std::uint8_t> store(static_cast<std::size_t>(total), 0);
        if (bits)
            std::memcpy(store.data(), bits, store.size());
        return BitmapPtr(new Bitmap(format, std::move(store)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::uint16_t screenBitsPerPixel() { return 32; }

BitmapPtr createScreenCompatibleBitmap(std::int32_t width, std::int32_t height) {
    return createBitmap(width, height, 1, screenBitsPerPixel());
}

BitmapFormat getBitmapFormat(const Bitmap& bitmap) { return bitmap.format(); }

const std::vector<std::uint8_t>& bitmapBits(const Bitmap& bitmap) { return bitmap.bits(); }

// The caller provides room for width colours; a row out of range leaves them untouched.
bool readBitmapRow(const Bitmap& bitmap, std::int32_t y, Colour* row) {
    const BitmapFormat& f = bitmap.format();
    if (y < 0 || y >= f.height)
        return false;
    for (std::int32_t x = 0; x < f.width; ++x)
        row[x] = bitmap.pixel(x, y);
    return true;
}

// Pixel (x, y) lands at index y * width + x, without row padding.
std::vector<Colour> readBitmapPixels(const Bitmap& bitmap) {
    const BitmapFormat& f = bitmap.format();
    std::vector<Colour> pixels;
    pixels.reserve(std::size_t(f.width) * std::size_t(f.height));
    for (std::int32_t y = 0; y < f.height; ++y)
        for (std::int32_t x = 0; x < f.width; ++x)
            pixels.push_back(bitmap.pixel(x, y));
    return pixels;
}

}  // namespace zelplatform
