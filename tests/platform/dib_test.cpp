/*
 * Builds bitmap descriptions as raw bytes, passes them with their pixel rows to createDIBitmap()
 * and reads the colours back. Description() lays out the header and colour table, and Make()
 * supplies the true length of both buffers, so a test can make the lengths disagree with what the
 * header claims.
 */
#include "zelplatform/dib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace zelplatform {
namespace {

// A description with `colours` table entries, as bytes.
std::vector<std::uint8_t> Description(std::int32_t width, std::int32_t height, std::uint16_t bits,
                                      std::vector<RgbQuad> colours, std::uint32_t used) {
    // The colour count is passed separately from the table, so a header can announce more or fewer
    // entries than follow. 40 is the header's own size.
    BitmapInfoHeader h{40, width, height, 1, bits, kBiRgb, 0, 1, 1, used, 0};
    std::vector<std::uint8_t> out(sizeof h + 4 * colours.size());
    std::memcpy(out.data(), &h, sizeof h);
    // An empty vector may return a null data(), which memcpy must not be given.
    if (!colours.empty())
        std::memcpy(out.data() + sizeof h, colours.data(), 4 * colours.size());
    return out;
}

BitmapPtr Make(const std::vector<std::uint8_t>& info, const std::vector<std::uint8_t>& bits) {
    return createDIBitmap(*reinterpret_cast<const BitmapInfo*>(info.data()), info.size(), bits.data(), bits.size());
}

TEST(CreateDIBitmap, ReadsEachDepthBottomUpThroughItsColourTable) {
    // Two rows; the first stored row is the bottom one.
    const RgbQuad white{255, 255, 255, 0}, black{0, 0, 0, 0}, red{0, 0, 255, 0};
    // In the one-bit case 0x80 selects entry 1, black, for the bottom pixel, and a count of 0
    // stands for the full table of two. In the 32-bit case the bytes 1, 2, 3 are blue, green, red,
    // hence makeColour(3, 2, 1).
    struct Case {
        std::uint16_t bits;
        std::vector<RgbQuad> table;
        std::uint32_t used;
        std::vector<std::uint8_t> rows;  // 4-byte padded
        Colour bottomLeft, topLeft;
    } cases[] = {
        {1, {white, black}, 0, {0x80, 0, 0, 0, 0x00, 0, 0, 0}, kBlack, kWhite},
        {8, {white, red}, 2, {1, 0, 0, 0, 0, 0, 0, 0}, makeColour(255, 0, 0), kWhite},
        {32, {}, 0, {1, 2, 3, 0, 9, 8, 7, 0}, makeColour(3, 2, 1), makeColour(7, 8, 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        BitmapPtr b = Make(Description(1, 2, c.bits, c.table, c.used), c.rows);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(getBitmapFormat(*b).bitsPerPixel, screenBitsPerPixel());
        const std::vector<Colour> pixels = readBitmapPixels(*b);
        // Read-back starts at the top, so with width 1 the first stored row comes out as pixel 1.
        EXPECT_EQ(pixels[1], c.bottomLeft);
        EXPECT_EQ(pixels[0], c.topLeft);
    }
    // A negative height stores the top row first; a palette index past the
    // table reads black.
    BitmapPtr topDown = Make(Description(1, -2, 8, {white}, 1), {0, 0, 0, 0, 5, 0, 0, 0});
    ASSERT_NE(topDown, nullptr);
    EXPECT_EQ(readBitmapPixels(*topDown), (std::vector<Colour>{kWhite, kBlack}));
}

TEST(CreateDIBitmap, RefusesInconsistentDescriptions) {
    // Eight bytes are enough for each small case below, so those are refused for their description
    // and not for missing data.
    const std::vector<std::uint8_t> row(8, 0);
    EXPECT_EQ(Make(Description(1, 2, 32, {}, 0), {0, 0, 0, 0}), nullptr) << "one row short";
    EXPECT_EQ(Make(Description(1, 0, 32, {}, 0), row), nullptr);
    EXPECT_EQ(Make(Description(0, 1, 32, {}, 0), row), nullptr);
    EXPECT_EQ(Make(Description(1, 1, 16, {}, 0), row), nullptr);
    EXPECT_EQ(Make(Description(1, 1, 1, {}, 3), row), nullptr) << "more colours than the depth holds";
    // The pixel data would take 2^62 bytes, which wraps to 0 in a 32-bit size and would then seem
    // to fit.
    EXPECT_EQ(Make(Description(1 << 30, 1 << 30, 32, {}, 0), row), nullptr);
}

}  // namespace
}  // namespace zelplatform
