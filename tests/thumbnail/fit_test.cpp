/*
 * Checks the sums behind a thumbnail and the pixels that come of them. A source size and a box
 * size give a fitted size with a left and top offset; the layout then decides which margins reach
 * the finished picture, and the plan picks how far the source may be reduced while decoding
 * without changing the fit. The last test sends a request through its byte form and back. Apart
 * from the request test, the cases are tables of expected numbers, traced by size so that a
 * failure names its row.
 */
#include "zelthumbnail/fit.h"
#include "zelthumbnail/plan.h"
#include "zelthumbnail/road.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <new>
#include <vector>

namespace ZELThumbnail {
namespace {

// Rows are filled by position, so the order of these fields is the order of the columns: box,
// source, fitted size, offset, result. The box comes first here, while FitThumbnail takes the
// source first.
struct FitCase {
    std::int32_t boxWidth, boxHeight, sourceWidth, sourceHeight;
    std::int32_t fittedWidth, fittedHeight, offsetX, offsetY, resultWidth, resultHeight;
};

// Takes the array by reference so that its length is deduced and a table can grow without a count.
// The checks are EXPECTs, so one wrong row does not hide the rows after it.
template <std::size_t N>
void ExpectFits(const FitCase (&cases)[N]) {
    for (const FitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "box " << c.boxWidth << "x" << c.boxHeight << ", source "
                                        << c.sourceWidth << "x" << c.sourceHeight);
        const ThumbnailFit fit = FitThumbnail(c.sourceWidth, c.sourceHeight, c.boxWidth, c.boxHeight);
        EXPECT_EQ(fit.fittedWidth, c.fittedWidth);
        EXPECT_EQ(fit.fittedHeight, c.fittedHeight);
        EXPECT_EQ(fit.offsetX, c.offsetX);
        EXPECT_EQ(fit.offsetY, c.offsetY);
        EXPECT_EQ(fit.resultWidth(), c.resultWidth);
        EXPECT_EQ(fit.resultHeight(), c.resultHeight);
    }
}

// The tighter side fills the box and the other is scaled and truncated. The result is the fitted
// size plus one offset, not two: 3x1 in 100x50 gives 100 / 3 = 33 rows, an offset of (50 - 33) / 2
// = 8 and a result height of 33 + 8 = 41.
TEST(FitThumbnail, KeepsTheAspectAndCarriesOnlyLeftAndTopMargins) {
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
    ExpectFits(cases);
}

// Box sides below 1 count as 1, and so does a fitted side that truncates to 0. For the box -5x96
// and source 200x100 the width is 1, the height 0.5 becomes 1, and the offset is (96 - 1) / 2 =
// 47, giving 48 rows. The INT_MAX row shows that the sums must not overflow 32 bits.
TEST(FitThumbnail, DegenerateBoxesAndVanishingSidesGiveAtLeastOnePixel) {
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
    ExpectFits(cases);
}

// A source of one dark colour, so that every white pixel of the result is
// ground.
Picture Dark(std::int32_t width, std::int32_t height) {
    Picture p = WhitePicture(width, height);
    std::fill(p.rgb.begin(), p.rgb.end(), std::uint8_t(0x20));
    return p;
}

// Pixels are three bytes each. All three must be exactly 255, so a pixel that is merely light
// still counts as picture.
bool IsWhite(const Picture& p, std::int32_t x, std::int32_t y) {
    const std::uint8_t* px = p.row(y) + 3 * std::size_t(x);
    return px[0] == 255 && px[1] == 255 && px[2] == 255;
}

ThumbnailRequest Box(std::int32_t width, std::int32_t height, ThumbnailLayout layout) {
    ThumbnailRequest request;
    request.boxWidth = width;
    request.boxHeight = height;
    request.layout = layout;
    return request;
}

TEST(LayOutPicture, EachLayoutPlacesThePictureOnWhite) {
    // The margins are those expected in the finished picture. Padding 3x7 into 96x96 fits 96 * 3 /
    // 7 = 41 columns and leaves 55, split into 27 on the left and 28 on the right.
    struct Case {
        ThumbnailLayout layout;
        std::int32_t sourceWidth, sourceHeight;
        std::int32_t width, height;  // the finished picture
        std::int32_t left, top, right, bottom;  // white margins
    } cases[] = {
        // The component's composition: margins left and top only.
        {ThumbnailLayout::kComponent, 200, 100, 96, 72, 0, 24, 0, 0},
        {ThumbnailLayout::kComponent, 100, 200, 72, 96, 24, 0, 0, 0},
        {ThumbnailLayout::kComponent, 300, 300, 96, 96, 0, 0, 0, 0},
        // Tight: the fitted size alone.
        {ThumbnailLayout::kTight, 200, 100, 96, 48, 0, 0, 0, 0},
        {ThumbnailLayout::kTight, 3, 7, 41, 96, 0, 0, 0, 0},
        // Padded: the whole box, an odd margin's extra pixel at the right or bottom.
        {ThumbnailLayout::kPad, 200, 100, 96, 96, 0, 24, 0, 24},
        {ThumbnailLayout::kPad, 100, 300, 96, 96, 32, 0, 32, 0},
        {ThumbnailLayout::kPad, 3, 7, 96, 96, 27, 0, 28, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.layout) << ": " << c.sourceWidth << "x" << c.sourceHeight);
        const Picture out = LayOutPicture(Dark(c.sourceWidth, c.sourceHeight), Box(96, 96, c.layout));
        // The sizes are asserted before the pixels, because the loop below walks the picture by
        // them and a wrong size would make each margin comparison meaningless.
        ASSERT_EQ(out.width, c.width);
        ASSERT_EQ(out.height, c.height);
        ASSERT_EQ(out.rgb.size(), std::size_t(out.width) * out.height * 3);
        // Tests both directions at once: margin pixels must be white and the others must not be.
        // For the padded 200x100 source, rows 0 to 23 and 72 to 95 are white and rows 24 to 71 are
        // dark.
        for (std::int32_t y = 0; y < out.height; ++y)
            for (std::int32_t x = 0; x < out.width; ++x)
                ASSERT_EQ(IsWhite(out, x, y), x < c.left || y < c.top || x >= out.width - c.right ||
                                                  y >= out.height - c.bottom)
                    << "at " << x << "," << y;
    }
}

TEST(LayOutPicture, RefusesAPictureTooLargeToMake) {
    // A 1x1 source is enlarged to fill the box, so the result would need 60000 * 60000 * 3 = 10.8
    // billion bytes. The refusal must come as std::bad_alloc.
    EXPECT_THROW(LayOutPicture(Dark(1, 1), Box(60000, 60000, ThumbnailLayout::kTight)), std::bad_alloc);
}

TEST(PlanThumbnail, ReducesOnlyWhereTheFitStaysTheSame) {
    // A 4096 x 3072 picture with its 1/2, 1/4 and 1/8 sizes.
    const PictureSize stored{4096, 3072};
    // Ordered from the largest to the smallest; index 0, 1 and 2 stand for the denominators 2, 4
    // and 8.
    const PictureSize reduced[3] = {{2048, 1536}, {1024, 768}, {512, 384}};
    struct Case {
        std::int32_t box;
        ThumbnailDecode decode;
        std::int32_t orientation;
        std::int32_t denominator;
        PictureSize decoded;
    } cases[] = {
        {256, ThumbnailDecode::kReduced, 0, 8, {512, 384}},
        {600, ThumbnailDecode::kReduced, 0, 2, {2048, 1536}},  // averaging keeps twice the fit
        {3000, ThumbnailDecode::kReduced, 0, 1, {4096, 3072}},  // 1/2 no longer covers the fit
        {256, ThumbnailDecode::kFull, 0, 1, {4096, 3072}},
        {256, ThumbnailDecode::kReduced, 5, 8, {384, 512}},      // on its side: sides exchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box << " orientation " << c.orientation);
        ThumbnailRequest request = Box(c.box, c.box, ThumbnailLayout::kTight);
        request.decode = c.decode;
        // With averaging, the decoded size must be at least twice the fit. Box 256 fits 256x192,
        // and 512x384 is exactly twice that, so 1/8 will do. Box 600 fits 600x450 and needs
        // 1200x900, which 1024x768 misses, so 1/2 is taken.
        const ThumbnailPlan plan = PlanThumbnail(stored, c.orientation, reduced, request);
        EXPECT_EQ(plan.denominator, c.denominator);
        EXPECT_EQ(plan.decoded.width, c.decoded.width);
        EXPECT_EQ(plan.decoded.height, c.decoded.height);
        // The stored picture is 4:3. Upright it fills the box's width; on its side it fills the
        // height, and the width is three quarters of the box, 192 for 256.
        EXPECT_EQ(plan.result.width, ExchangesSides(c.orientation) ? c.box * 3 / 4 : c.box);
    }
    // Nearest pixel only needs the fit covered.
    const ThumbnailPlan component = PlanThumbnail(stored, 0, reduced, Box(600, 600, ThumbnailLayout::kComponent));
    // 1024x768 covers the 600x450 fit although it is less than twice as large, and 512x384 does
    // not cover it, so the answer is 4 where averaging took 2.
    EXPECT_EQ(component.denominator, 4);
    // The component layout adds the top margin alone: (600 - 450) / 2 = 75.
    EXPECT_EQ(component.result.height, 450 + 75);
}

TEST(ThumbnailRequest, CrossesAsBytesWhole) {
    ThumbnailRequest request = Box(300, 200, ThumbnailLayout::kPad);
    request.path = "/some/where/\xc3\xa9t\xc3\xa9.zel";
    request.source = ThumbnailSource::kPicture;
    request.decode = ThumbnailDecode::kFull;
    request.limits.maxDecodedBytes = 12345;
    request.limits.timeLimit = std::chrono::milliseconds(77);
    const std::vector<std::uint8_t> bytes = EncodeRequest(request);
    ThumbnailRequest back;
    ASSERT_TRUE(DecodeRequest(bytes, back));
    EXPECT_EQ(back.path, request.path);
    EXPECT_EQ(back.boxWidth, 300);
    EXPECT_EQ(back.boxHeight, 200);
    EXPECT_EQ(back.layout, ThumbnailLayout::kPad);
    EXPECT_EQ(back.source, ThumbnailSource::kPicture);
    EXPECT_EQ(back.decode, ThumbnailDecode::kFull);
    EXPECT_EQ(back.limits.maxDecodedBytes, 12345u);
    EXPECT_EQ(back.limits.timeLimit.count(), 77);
    // Cut short, or carrying more than the path it announces: refused.
    for (std::size_t cut : {std::size_t(0), std::size_t(10), bytes.size() - 1})
        EXPECT_FALSE(DecodeRequest(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + cut), back));
    std::vector<std::uint8_t> longer = bytes;
    // One byte past the announced path length is enough for a refusal, so the length has to match
    // exactly and not just be covered.
    longer.push_back(0);
    EXPECT_FALSE(DecodeRequest(longer, back));
}

}  // namespace
}  // namespace ZELThumbnail
