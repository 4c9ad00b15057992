/*
 * Checks that bitmap creation answers unusable sizes, formats and short pixel data with a null
 * pointer, and that accepted bitmaps read back the expected colours. The pixel tables are written
 * out by hand and so fix the memory layout too: top row first, blue before green before red, and
 * each row padded to an even number of bytes. Each test creates its own bitmaps and shares nothing
 * with the others.
 */
#include "zelplatform/bitmap.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelplatform {
namespace {

// At 4 bytes per pixel, 8192 x 8192 is 268435456 bytes and passes, while width 8193 needs 32768
// more and is refused. The last case would overflow a size computed in 32 bits, even at one bit
// per pixel.
TEST(Bitmap, RejectsSizesAndFormatsItCannotHold) {
    struct Case {
        std::int32_t width, height;
        std::uint16_t planes, bitsPerPixel;
    } cases[] = {
        {0, 1, 1, 32},      {1, 0, 1, 32},        {-4, 4, 1, 32},     {4, 4, 2, 32},
        {4, 4, 1, 8},       {4, 4, 1, 16},        {4, 4, 0, 32},
        {8193, 8192, 1, 32},                       // one row over the memory bound
        {2147483647, 2147483647, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(createBitmap(c.width, c.height, c.planes, c.bitsPerPixel), nullptr)
            << c.width << "x" << c.height << " planes " << c.planes << " bpp " << c.bitsPerPixel;
    EXPECT_NE(createBitmap(8192, 8192, 1, 32), nullptr) << "exactly at the memory bound";
}

TEST(Bitmap, ReportsItsFormatAndReadsInitialPixelsInEachDepth) {
    const Colour red = makeColour(255, 0, 0), blue = makeColour(0, 0, 255);
    struct Case {
        std::uint16_t bitsPerPixel;
        std::int32_t rowBytes;
        // One-bit pixels start at the high bit: 0xA0 begins 1, 0, 1 and reads white, black, white.
        std::vector<std::uint8_t> bits;  // 3x2 pixels
        std::vector<Colour> expected;
    } cases[] = {
        {1, 2, {0xA0, 0x00, 0x40, 0x00}, {kWhite, kBlack, kWhite, kBlack, kWhite, kBlack}},
        {24, 10, {0, 0, 255, 255, 0, 0, 0, 0, 0, 0, /**/ 255, 255, 255, 0, 0, 0, 0, 0, 255, 0},
         {red, blue, kBlack, kWhite, kBlack, red}},
        {32, 12, {0, 0, 255, 0, 255, 0, 0, 0, 0, 0, 0, 0, /**/ 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 255, 0},
         {red, blue, kBlack, kWhite, kBlack, red}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bitsPerPixel);
        // Three pixels need 1, 9 and 12 bytes; the even padding makes that 2, 10 and 12.
        EXPECT_EQ(bitmapRowBytes(3, c.bitsPerPixel), c.rowBytes);
        BitmapPtr bitmap = createBitmap(3, 2, 1, c.bitsPerPixel, c.bits.data(), c.bits.size());
        ASSERT_NE(bitmap, nullptr);
        const BitmapFormat f = getBitmapFormat(*bitmap);
        EXPECT_EQ(f.width, 3);
        EXPECT_EQ(f.height, 2);
        EXPECT_EQ(f.planes, 1);
        EXPECT_EQ(f.bitsPerPixel, c.bitsPerPixel);
        EXPECT_EQ(f.bytesPerRow, c.rowBytes);
        EXPECT_EQ(readBitmapPixels(*bitmap), c.expected);
        std::vector<Colour> row(3);
        ASSERT_TRUE(readBitmapRow(*bitmap, 1, row.data()));
        // Row 1 starts at the fourth colour, as the rows are 3 wide. Rows 2 and -1 lie just
        // outside on either side.
        EXPECT_EQ(row, std::vector<Colour>(c.expected.begin() + 3, c.expected.end()));
        EXPECT_FALSE(readBitmapRow(*bitmap, 2, row.data()));
        EXPECT_FALSE(readBitmapRow(*bitmap, -1, row.data()));
        EXPECT_EQ(createBitmap(3, 2, 1, c.bitsPerPixel, c.bits.data(), c.bits.size() - 1), nullptr)
            << "initial pixels one byte short";
    }
}

// The depth is compared with the screen's instead of a fixed number, so the test holds for any
// screen.
TEST(Bitmap, StartsBlackWithoutInitialPixelsAndMatchesTheScreen) {
    BitmapPtr bitmap = createScreenCompatibleBitmap(2, 2);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(getBitmapFormat(*bitmap).bitsPerPixel, screenBitsPerPixel());
    EXPECT_EQ(readBitmapPixels(*bitmap), std::vector<Colour>(4, kBlack));
}

}  // namespace
}  // namespace zelplatform
