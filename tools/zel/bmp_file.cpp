#include "bmp_file.h"

namespace zeltool {

namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp(const zelplatform::Bitmap& bitmap) {
    const zelplatform::BitmapFormat format = zelplatform::getBitmapFormat(bitmap);
    constexpr std::uint64_t kHeaderBytes = 14 + 40;
    const std::uint64_t width = std::uint64_t(format.width);
    const std::uint64_t height = std::uint64_t(format.height);
    const std::uint64_t stride = (width * 3 + 3) / 4 * 4;  // rows padded to 4 bytes
    const std::uint64_t pixelBytes = stride * height;      // both below 2^33: no overflow
    if (format.width < 1 || format.height < 1 || kHeaderBytes + pixelBytes > 0xFFFFFFFFu)
        return {};

    std::vector<std::uint8_t> out;
    out.reserve(std::size_t(kHeaderBytes + pixelBytes));
    // File header.
    out.push_back('B');
    out.push_back('M');
    Put32(out, std::uint32_t(kHeaderBytes + pixelBytes));
    Put32(out, 0);
    Put32(out, std::uint32_t(kHeaderBytes));
    // Information header.
    Put32(out, 40);
    Put32(out, std::uint32_t(format.width));
    Put32(out, std::uint32_t(format.height));  // positive: bottom row first
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);  // uncompressed
    Put32(out, std::uint32_t(pixelBytes));
    Put32(out, 2835);  // 72 dots per inch
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);

    const std::vector<zelplatform::Colour> pixels = zelplatform::readBitmapPixels(bitmap);
    for (std::uint64_t row = height; row-- > 0;) {
        const zelplatform::Colour* line = pixels.data() + row * width;
        for (std::uint64_t x = 0; x < width; ++x) {
            out.push_back(zelplatform::blueOf(line[x]));
            out.push_back(zelplatform::greenOf(line[x]));
            out.push_back(zelplatform::redOf(line[x]));
        }
        for (std::uint64_t pad = width * 3; pad < stride; ++pad)
            out.push_back(0);
    }
    return out;
}

}  // namespace zeltool
