/*
 * Turns a bitmap into the bytes of a BMP file and passes them to the caller's sink in file order:
 * the 54 header bytes in one piece, then the padded rows. The size is checked before the first
 * byte goes out, so a picture that is too large never reaches the sink.
 */
#include "bmp_file.h"

namespace zeltool {

namespace {

// Low byte first whatever the host's byte order; bits above the lowest 16 are dropped.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

bool WriteBmp(const zelplatform::Bitmap& bitmap, const ByteSink& sink, std::string& error) {
    const zelplatform::BitmapFormat format = zelplatform::getBitmapFormat(bitmap);
    constexpr std::uint64_t kHeaderBytes = 14 + 40;
    const std::uint64_t width = std::uint64_t(format.width);
    const std::uint64_t height = std::uint64_t(format.height);
    // A width of 3 gives 9 bytes, and (9 + 3) / 4 * 4 makes 12.
    const std::uint64_t stride = (width * 3 + 3) / 4 * 4;  // rows padded to 4 bytes
    const std::uint64_t pixelBytes = stride * height;      // both below 2^33: no overflow
    if (kHeaderBytes + pixelBytes > 0xFFFFFFFFu) {
        error = "the picture is too large for a BMP file";
        return false;
    }

    std::vector<std::uint8_t> header;
    // File header.
    header.push_back('B');
    header.push_back('M');
    Put32(header, std::uint32_t(kHeaderBytes + pixelBytes));
    Put32(header, 0);
    Put32(header, std::uint32_t(kHeaderBytes));
    // Information header.
    Put32(header, 40);
    Put32(header, std::uint32_t(format.width));
    Put32(header, std::uint32_t(format.height));  // positive: bottom row first
    Put16(header, 1);
    Put16(header, 24);
    Put32(header, 0);  // uncompressed
    Put32(header, std::uint32_t(pixelBytes));
    Put32(header, 2835);  // 72 dots per inch
    Put32(header, 2835);
    Put32(header, 0);
    Put32(header, 0);
    if (!sink(header.data(), header.size()))
        return false;

    std::vector<zelplatform::Colour> colours(static_cast<std::size_t>(width));
    // Zeroed once: the loop below writes only the first 3 * width bytes, so the padding stays
    // zero.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(stride), 0);
    // A height of 3 visits rows 2, 1, 0; a height of 0 visits none.
    for (std::int32_t y = format.height; y-- > 0;) {
        zelplatform::readBitmapRow(bitmap, y, colours.data());
        for (std::size_t x = 0; x < colours.size(); ++x) {
            row[3 * x] = zelplatform::blueOf(colours[x]);
            row[3 * x + 1] = zelplatform::greenOf(colours[x]);
            row[3 * x + 2] = zelplatform::redOf(colours[x]);
        }
        if (!sink(row.data(), row.size()))
            return false;
    }
    return true;
}

}  // namespace zeltool
