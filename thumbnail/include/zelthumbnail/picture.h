#pragma once

#include <cstdint>
#include <vector>

namespace ZELThumbnail {

// A finished thumbnail: rows of red, green and blue bytes, top row first,
// with no padding between rows.
struct Picture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> rgb;

    // At least 1x1, with every pixel present.
    bool whole() const {
        return width >= 1 && height >= 1 && rgb.size() == std::size_t(width) * std::size_t(height) * 3;
    }

    std::uint8_t* row(std::int32_t y) { return rgb.data() + std::size_t(y) * std::size_t(width) * 3; }
    const std::uint8_t* row(std::int32_t y) const {
        return rgb.data() + std::size_t(y) * std::size_t(width) * 3;
    }
};

// The largest finished picture the road makes (an 8192 x 8192 box of RGB
// fits); larger ones fail rather than exhaust memory.
constexpr std::uint64_t kMaxPictureBytes = 256ull << 20;

// Whether a width x height picture stays within kMaxPictureBytes.
bool PictureFits(std::int32_t width, std::int32_t height);

// A width x height picture of white; sides below 1 count as 1. Throws
// std::bad_alloc for one that PictureFits refuses.
Picture WhitePicture(std::int32_t width, std::int32_t height);

}  // namespace ZELThumbnail
