#include "bitmap_store.h"

#include <cstring>
#include <new>

namespace zelplatform {

namespace {

bool supportedDepth(std::uint16_t bitsPerPixel) {
    return bitsPerPixel == 1 || bitsPerPixel == 24 || bitsPerPixel == 32;
}

}  // namespace

std::int64_t bitmapRowBytes(std::int32_t width, std::uint16_t bitsPerPixel) {
    if (width < 1 || !supportedDepth(bitsPerPixel))
        return -1;
    const std::uint64_t bits = std::uint64_t(width) * bitsPerPixel;  // below 2^37
    const std::uint64_t bytes = (bits + 15) / 16 * 2;
    return bytes > kMaxBitmapBytes ? -1 : std::int64_t(bytes);
}

Colour Bitmap::pixel(std::int32_t x, std::int32_t y) const {
    const std::uint8_t* row = bits_.data() + rowOffset(y);
    switch (format_.bitsPerPixel) {
    case 1:
        return (row[x / 8] & (0x80u >> (x % 8))) ? kWhite : kBlack;
    case 24: {
        const std::uint8_t* p = row + std::size_t(x) * 3;
        return makeColour(p[2], p[1], p[0]);
    }
    default: {
        const std::uint8_t* p = row + std::size_t(x) * 4;
        return makeColour(p[2], p[1], p[0]);
    }
    }
}

void Bitmap::setPixel(std::int32_t x, std::int32_t y, Colour colour) {
    std::uint8_t* row = bits_.data() + rowOffset(y);
    switch (format_.bitsPerPixel) {
    case 1: {
        // Only white sets a bit, as when colour is copied to black and white.
        const std::uint8_t mask = std::uint8_t(0x80u >> (x % 8));
        if (colour == kWhite)
            row[x / 8] |= mask;
        else
            row[x / 8] &= std::uint8_t(~mask);
        break;
    }
    case 24: {
        std::uint8_t* p = row + std::size_t(x) * 3;
        p[0] = blueOf(colour);
        p[1] = greenOf(colour);
        p[2] = redOf(colour);
        break;
    }
    default: {
        std::uint8_t* p = row + std::size_t(x) * 4;
        p[0] = blueOf(colour);
        p[1] = greenOf(colour);
        p[2] = redOf(colour);
        p[3] = 0;
        break;
    }
    }
}

void BitmapDeleter::operator()(Bitmap* bitmap) const noexcept {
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

bool readBitmapRow(const Bitmap& bitmap, std::int32_t y, Colour* row) {
    const BitmapFormat& f = bitmap.format();
    if (y < 0 || y >= f.height)
        return false;
    for (std::int32_t x = 0; x < f.width; ++x)
        row[x] = bitmap.pixel(x, y);
    return true;
}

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
