#pragma once

// Builds small 32-bit test pictures from rows of colours.

#include "zelplatform/bitmap.h"

#include <vector>

namespace zelplatform::testing {

inline BitmapPtr MakePicture(std::int32_t width, std::int32_t height, const std::vector<Colour>& pixels) {
    std::vector<std::uint8_t> bits;
    for (Colour c : pixels) {
        bits.push_back(blueOf(c));
        bits.push_back(greenOf(c));
        bits.push_back(redOf(c));
        bits.push_back(0);
    }
    return createBitmap(width, height, 1, 32, bits.data(), bits.size());
}

// A picture whose pixel (x, y) has red x and green y: every pixel says
// where it came from.
inline BitmapPtr MakeCoordinatePicture(std::int32_t width, std::int32_t height) {
    std::vector<Colour> pixels;
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
            pixels.push_back(makeColour(std::uint8_t(x), std::uint8_t(y), 7));
    return MakePicture(width, height, pixels);
}

}  // namespace zelplatform::testing
