/*
 * Builds an uncompressed 24-bit BMP in memory: 54 header bytes, then the rows bottom-up with each
 * pixel's red and blue exchanged.
 */
#include "picture_encoders.h"

namespace ZELThumbnail {

namespace {

void put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}

void put32(std::uint8_t* p, std::uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

constexpr std::uint32_t kHeaderBytes = 14 + 40;

}  // namespace

bool EncodeBmpFile(const Picture& picture, std::vector<std::uint8_t>& file, std::string& error) {
    // Each row is padded to a multiple of 4 bytes: a width of 5 has 15 bytes of pixels and a
    // stride of 16.
    const std::uint64_t stride = (std::uint64_t(picture.width) * 3 + 3) / 4 * 4;
    const std::uint64_t total = kHeaderBytes + stride * std::uint64_t(picture.height);
    if (total > 0xFFFFFFFFu) {
        error = "picture too large for a BMP file";
        return false;
    }
    // The zero fill also supplies the row padding and the header fields not set below, among them
    // compression 0 for plain pixels.
    file.assign(std::size_t(total), 0);
    std::uint8_t* h = file.data();
    h[0] = 'B';
    h[1] = 'M';
    put32(h + 2, std::uint32_t(total));
    put32(h + 10, kHeaderBytes);
    put32(h + 14, 40);
    put32(h + 18, std::uint32_t(picture.width));
    put32(h + 22, std::uint32_t(picture.height));
    put16(h + 26, 1);
    put16(h + 28, 24);
    put32(h + 34, std::uint32_t(stride * std::uint64_t(picture.height)));
    put32(h + 38, 2835);  // 72 dots per inch
    put32(h + 42, 2835);
    for (std::int32_t y = 0; y < picture.height; ++y) {
        const std::uint8_t* from = picture.row(y);
        // A positive height in the header means bottom-up rows, so picture row 0 goes last.
        std::uint8_t* to = file.data() + kHeaderBytes + std::size_t(picture.height - 1 - y) * std::size_t(stride);
        for (std::int32_t x = 0; x < picture.width; ++x, from += 3, to += 3) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
    return true;
}

}  // namespace ZELThumbnail
