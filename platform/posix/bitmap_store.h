#pragma once

// What a bitmap, a surface and a brush are in this backend: pixels in
// memory, and plain records that point at them.

#include "zelplatform/bitmap.h"
#include "zelplatform/surface.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace zelplatform {

class Bitmap {
public:
    Bitmap(const BitmapFormat& format, std::vector<std::uint8_t> bits)
        : format_(format), bits_(std::move(bits)) {}

    const BitmapFormat& format() const { return format_; }
    const std::vector<std::uint8_t>& bits() const { return bits_; }

    // Callers keep 0 <= x < width and 0 <= y < height.
    Colour pixel(std::int32_t x, std::int32_t y) const;
    void setPixel(std::int32_t x, std::int32_t y, Colour colour);
    // The bytes of row y (0 <= y < height), top row first.
    const std::uint8_t* row(std::int32_t y) const { return bits_.data() + rowOffset(y); }
    std::uint8_t* row(std::int32_t y) { return bits_.data() + rowOffset(y); }

    Surface* selectedIn = nullptr;

private:
    std::size_t rowOffset(std::int32_t y) const {
        return std::size_t(y) * std::size_t(format_.bytesPerRow);
    }

    BitmapFormat format_;
    std::vector<std::uint8_t> bits_;
};

class Surface {
public:
    Bitmap* selected = nullptr;
    StretchMode stretchMode = StretchMode::BlackOnWhite;
};

class Brush {
public:
    explicit Brush(Colour c) : colour(c) {}
    Colour colour;
};

// Inline: the stretch and conversion loops call these for every pixel.
inline Colour Bitmap::pixel(std::int32_t x, std::int32_t y) const {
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

inline void Bitmap::setPixel(std::int32_t x, std::int32_t y, Colour colour) {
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

}  // namespace zelplatform
