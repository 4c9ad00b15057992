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

}  // namespace zelplatform
