/*
 * Checks the thumbnail geometry first as pure numbers and then on real bitmaps. FitThumbnail turns
 * a source size and a box into a fitted size and an offset, and the result size is their sum, so
 * there is no margin to the right or below. ComposeThumbnail is then held to the same numbers by
 * looking at which pixels are white, and to keeping the source's format and contents.
 */
#include "zelshell/thumbnail.h"

#include "zelplatform/bitmap.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace ZELShell {
namespace {

using zelplatform::Colour;
using zelplatform::kWhite;

// Filled by position: box and source first, then the expected values. The result sides are always
// offset plus fitted size, which helps when adding a row.
struct FitCase {
    std::int32_t boxWidth, boxHeight, sourceWidth, sourceHeight;
    std::int32_t fittedWidth, fittedHeight, offsetX, offsetY, resultWidth, resultHeight;
};

TEST(FitThumbnail, KeepsTheAspectAndCarriesOnlyLeftAndTopMargins) {
    // The side that hits the box first sets the scale and the other is truncated. For a 3 by 7
    // source in a 10 by 10 box the height becomes 10 and the width 10 * 3 / 7 = 4. The left margin
    // is (10 - 4) / 2 = 3, so the result is 7 wide.
    const FitCase cases[] = {
        // box      source      fitted   offset  result
        {96, 96, 200, 100, 96, 48, 0, 24, 96, 72},
        {96, 96, 100, 200, 48, 96, 24, 0, 72, 96},
        {96, 96, 300, 300, 96, 96, 0, 0, 96, 96},
        {100, 50, 3, 1, 100, 33, 0, 8, 100, 41},    // 33.33 truncated
        {100, 50, 2, 1, 100, 50, 0, 0, 100, 50},    // equal aspects take the height branch
        {96, 96, 1, 1, 96, 96, 0, 0, 96, 96},       // enlarging
        {10, 10, 3, 7, 4, 10, 3, 0, 7, 10},         // 4.28 truncated, odd margin halved down
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "box " << c.boxWidth << "x" << c.boxHeight << ", source "
                                        << c.sourceWidth << "x" << c.sourceHeight);
        // The source comes first in this call while FitCase lists the box first. Swapping the
        // pairs would compile without complaint.
        const ThumbnailFit fit = FitThumbnail(c.sourceWidth, c.sourceHeight, c.boxWidth, c.boxHeight);
        EXPECT_EQ(fit.fittedWidth, c.fittedWidth);
        EXPECT_EQ(fit.fittedHeight, c.fittedHeight);
        EXPECT_EQ(fit.offsetX, c.offsetX);
        EXPECT_EQ(fit.offsetY, c.offsetY);
        EXPECT_EQ(fit.resultWidth(), c.resultWidth);
        EXPECT_EQ(fit.resultHeight(), c.resultHeight);
    }
}

TEST(FitThumbnail, DegenerateBoxesAndVanishingSidesGiveAtLeastOnePixel) {
    // Box sides below one count as one before anything is computed. With -5 by 96 and a 2:1
    // source, the width is 1, the height of half a pixel is raised to 1, the top margin is (96 -
    // 1) / 2 = 47 and the result is 48 high. The INT_MAX row checks that halving the margin before
    // adding the fitted side keeps the sum within range.
    const FitCase cases[] = {
        {0, 0, 200, 100, 1, 1, 0, 0, 1, 1},
        {-5, 96, 200, 100, 1, 1, 0, 47, 1, 48},
        {96, -1, 200, 100, 2, 1, 47, 0, 49, 1},
        {INT_MIN, INT_MIN, 3, 1, 1, 1, 0, 0, 1, 1},
        {100, 50, 1000, 1, 100, 1, 0, 24, 100, 25},  // 0.1 rows would vanish
        {100, 50, 1, 1000, 1, 50, 49, 0, 50, 50},
        {96, 96, 0, 0, 96, 96, 0, 0, 96, 96},         // a source without pixels counts as 1x1
        {INT_MAX, 1, 1, 1, 1, 1, (INT_MAX - 1) / 2, 0, (INT_MAX - 1) / 2 + 1, 1},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "box " << c.boxWidth << "x" << c.boxHeight << ", source "
                                        << c.sourceWidth << "x" << c.sourceHeight);
        const ThumbnailFit fit = FitThumbnail(c.sourceWidth, c.sourceHeight, c.boxWidth, c.boxHeight);
        EXPECT_EQ(fit.fittedWidth, c.fittedWidth);
        EXPECT_EQ(fit.fittedHeight, c.fittedHeight);
        // Expected offsets are never negative: the margin comes from the adjusted box, not from a
        // raw side such as -5.
        EXPECT_EQ(fit.offsetX, c.offsetX);
        EXPECT_EQ(fit.offsetY, c.offsetY);
        EXPECT_EQ(fit.resultWidth(), c.resultWidth);
        EXPECT_EQ(fit.resultHeight(), c.resultHeight);
    }
}

// A source of one dark colour, so that every white pixel of the result is
// ground.
zelplatform::BitmapPtr SolidPicture(std::int32_t width, std::int32_t height, std::uint16_t bitsPerPixel) {
    // The row size comes from the library because rows may carry padding. Filling the buffer with
    // one byte value makes each channel 0x20 at 24 and 32 bits. At 1 bit the byte is a pattern of
    // eight pixels, so tests that tell picture from ground by white need a deeper format.
    const std::int64_t rowBytes = zelplatform::bitmapRowBytes(width, bitsPerPixel);
    std::vector<std::uint8_t> bits(std::size_t(rowBytes) * std::size_t(height), 0x20);
    return zelplatform::createBitmap(width, height, 1, bitsPerPixel, bits.data(), bits.size());
}

struct Composed {
    std::int32_t width = 0, height = 0;
    std::vector<Colour> pixels;
    // Pixels are stored row by row from the top. The coordinates are not checked, so they must lie
    // inside width and height.
    bool white(std::int32_t x, std::int32_t y) const { return pixels[std::size_t(y) * width + x] == kWhite; }
};

// A null result is recorded as a failure and comes back as 0 by 0 without pixels. Callers must
// assert the size before they call white.
Composed Compose(const zelplatform::Bitmap& source, std::int32_t boxWidth, std::int32_t boxHeight) {
    zelplatform::BitmapPtr result = ComposeThumbnail(source, boxWidth, boxHeight);
    EXPECT_NE(result, nullptr);
    if (!result)
        return {};
    const zelplatform::BitmapFormat f = zelplatform::getBitmapFormat(*result);
    return {f.width, f.height, zelplatform::readBitmapPixels(*result)};
}

TEST(ComposeThumbnail, PutsTheScaledPictureBelowAndRightOfWhiteMargins) {
    struct Case {
        std::int32_t sourceWidth, sourceHeight;
        std::int32_t resultWidth, resultHeight, offsetX, offsetY;
    } cases[] = {
        {200, 100, 96, 72, 0, 24},
        {100, 200, 72, 96, 24, 0},
        {300, 300, 96, 96, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sourceWidth << "x" << c.sourceHeight);
        const zelplatform::BitmapPtr source = SolidPicture(c.sourceWidth, c.sourceHeight, 32);
        const Composed out = Compose(*source, 96, 96);
        ASSERT_EQ(out.width, c.resultWidth);
        ASSERT_EQ(out.height, c.resultHeight);
        // A pixel must be white exactly when it lies in the left or top margin. For the 200 by 100
        // source that means rows 0 to 23 are white and rows 24 to 71 dark right to the edges.
        // ASSERT stops at the first mismatch, which avoids thousands of reports for one shifted
        // picture.
        for (std::int32_t y = 0; y < out.height; ++y)
            for (std::int32_t x = 0; x < out.width; ++x)
                ASSERT_EQ(out.white(x, y), x < c.offsetX || y < c.offsetY) << "at " << x << "," << y;
    }
}

TEST(ComposeThumbnail, KeepsTheSourceFormatAndLeavesTheSourceAlone) {
    for (std::uint16_t bitsPerPixel : {1, 24, 32}) {
        SCOPED_TRACE(bitsPerPixel);
        const zelplatform::BitmapPtr source = SolidPicture(4, 2, bitsPerPixel);
        // Taken before composing, so that the later comparison can show the source pixels were not
        // drawn over.
        const std::vector<Colour> before = zelplatform::readBitmapPixels(*source);
        zelplatform::BitmapPtr result = ComposeThumbnail(*source, 8, 8);
        ASSERT_NE(result, nullptr);
        const zelplatform::BitmapFormat f = zelplatform::getBitmapFormat(*result);
        EXPECT_EQ(f.bitsPerPixel, bitsPerPixel);
        EXPECT_EQ(f.planes, 1);
        EXPECT_EQ(f.width, 8);
        // The 4 by 2 source doubles to 8 by 4 and gets a top margin of (8 - 4) / 2 = 2, hence 6
        // rows.
        EXPECT_EQ(f.height, 6);
        EXPECT_EQ(zelplatform::readBitmapPixels(*source), before);
        // The source can be fitted again: the first fit released it.
        EXPECT_NE(ComposeThumbnail(*source, 8, 8), nullptr);
    }
}

TEST(ComposeThumbnail, FailsOnlyWhenTheResultCannotBeMade) {
    const zelplatform::BitmapPtr source = SolidPicture(1, 1, 32);
    // The single pixel would grow to 60000 by 60000, over 14 billion bytes at 32 bits.
    // ComposeThumbnail answers null here, while ExtractThumbnail is expected to turn such a
    // failure into one white pixel.
    EXPECT_EQ(ComposeThumbnail(*source, 60000, 60000), nullptr);
}

}  // namespace
}  // namespace ZELShell
