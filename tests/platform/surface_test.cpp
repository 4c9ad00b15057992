/*
 * Draws on small in-memory bitmaps and compares their pixels one by one, covering filling,
 * stretching and selection. A test selects a bitmap into a surface, draws through the surface and
 * reads the bitmap back. The stretch tests mostly use coordinate pictures, whose colours tell
 * which source pixel landed where. Selection is shared state between bitmap and surface, so the
 * last tests check who holds a bitmap and what happens when it is destroyed.
 */
#include "zelplatform/surface.h"

#include "pixels.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelplatform {
namespace {

using testing::MakeCoordinatePicture;
using testing::MakePicture;

// Where each target column (or row) of a stretch came from, read back from a
// coordinate picture.
std::vector<int> SourceColumns(const Bitmap& target, std::int32_t row) {
    // The red channel holds the source x in eight bits, so the answer is unambiguous for sources
    // up to 256 pixels wide. The row must lie inside the target, as the index is not checked.
    const BitmapFormat f = getBitmapFormat(target);
    const std::vector<Colour> pixels = readBitmapPixels(target);
    std::vector<int> columns;
    for (std::int32_t x = 0; x < f.width; ++x)
        columns.push_back(redOf(pixels[std::size_t(row) * f.width + x]));
    return columns;
}

// The same reading down one column: green holds the source y, and stepping y moves the index by a
// full width.
std::vector<int> SourceRows(const Bitmap& target, std::int32_t column) {
    const BitmapFormat f = getBitmapFormat(target);
    const std::vector<Colour> pixels = readBitmapPixels(target);
    std::vector<int> rows;
    for (std::int32_t y = 0; y < f.height; ++y)
        rows.push_back(greenOf(pixels[std::size_t(y) * f.width + column]));
    return rows;
}

// Tests declare the bitmaps first, then a Drawing, then the scoped selections. Destruction runs
// backwards, so the selections end while the surfaces and bitmaps they refer to still exist.
struct Drawing {
    SurfacePtr from = createMemorySurface();
    SurfacePtr to = createMemorySurface();
};

TEST(FillRect, FillsUpToButNotIncludingTheFarEdgesAndClips) {
    BitmapPtr bitmap = createBitmap(4, 3, 1, 32);
    SurfacePtr surface = createMemorySurface();
    BrushPtr white = createSolidBrush(kWhite);
    ASSERT_TRUE(selectBitmap(*surface, bitmap.get()));
    EXPECT_TRUE(fillRect(*surface, Rect{1, 1, 3, 2}, *white));
    const Colour B = kBlack, W = kWhite;
    // The bitmap starts black because it was created without bits. The rectangle runs from (1, 1)
    // to (3, 2) with the far edges left out, so it covers x 1 and 2 in row 1, which are indices 5
    // and 6.
    EXPECT_EQ(readBitmapPixels(*bitmap), (std::vector<Colour>{B, B, B, B, B, W, W, B, B, B, B, B}));

    // A rectangle reaching past all four sides is cut to the bitmap and still counts as success.
    EXPECT_TRUE(fillRect(*surface, Rect{-5, -5, 100, 100}, *white));
    EXPECT_EQ(readBitmapPixels(*bitmap), std::vector<Colour>(12, W));
}

TEST(FillRect, FailsWithoutASelectedBitmap) {
    SurfacePtr surface = createMemorySurface();
    BrushPtr white = createSolidBrush(kWhite);
    EXPECT_FALSE(fillRect(*surface, Rect{0, 0, 1, 1}, *white));
}

TEST(StretchBlt, ColourOnColourTakesTheNearestPixel) {
    // The expected indices follow the centre of the target pixel: (2i + 1) * source / (2 *
    // target), rounded down. For 4 to 2 this gives 4 / 4 = 1 and 12 / 4 = 3; for 200 to 3 it gives
    // 33, 100 and 166.
    struct Case {
        std::int32_t sourceLength, targetLength;
        std::vector<int> sourceIndices;
    } cases[] = {
        {4, 4, {0, 1, 2, 3}},              // plain copy
        {2, 4, {0, 0, 1, 1}},              // enlarging repeats
        {3, 7, {0, 0, 1, 1, 1, 2, 2}},
        {4, 2, {1, 3}},                    // shrinking drops whole columns
        {200, 3, {33, 100, 166}},
        {5, 1, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sourceLength) + " -> " + std::to_string(c.targetLength));
        // Source and target are square, so one list of indices serves for both columns and rows.
        BitmapPtr source = MakeCoordinatePicture(c.sourceLength, c.sourceLength);
        BitmapPtr target = createBitmap(c.targetLength, c.targetLength, 1, 32);
        Drawing d;
        ScopedSelection in(*d.from, *source), out(*d.to, *target);
        setStretchMode(*d.to, StretchMode::ColourOnColour);
        ASSERT_TRUE(stretchBlt(*d.to, Rect::ofSize(0, 0, c.targetLength, c.targetLength), *d.from,
                               Rect::ofSize(0, 0, c.sourceLength, c.sourceLength)));
        EXPECT_EQ(SourceColumns(*target, 0), c.sourceIndices);
        EXPECT_EQ(SourceRows(*target, 0), c.sourceIndices);
    }
}

TEST(StretchBlt, PlacesThePictureAtTheOffsetAndClipsToTheTarget) {
    BitmapPtr source = MakeCoordinatePicture(2, 2);
    BitmapPtr target = createBitmap(4, 3, 1, 32);
    Drawing d;
    ScopedSelection in(*d.from, *source), out(*d.to, *target);
    setStretchMode(*d.to, StretchMode::ColourOnColour);
    // Four by four at (2, 1): only columns 2-3 and rows 1-2 fall inside.
    ASSERT_TRUE(stretchBlt(*d.to, Rect::ofSize(2, 1, 4, 4), *d.from, Rect::ofSize(0, 0, 2, 2)));
    const std::vector<Colour> pixels = readBitmapPixels(*target);
    const Colour p00 = makeColour(0, 0, 7);
    const Colour B = kBlack;
    // The scale comes from the full four by four rectangle, not from its visible part. Doubling
    // sends source pixel (0, 0) to the first two columns and rows, which are exactly the ones that
    // remain visible, so all four show p00.
    EXPECT_EQ(pixels, (std::vector<Colour>{B, B, B, B, B, B, p00, p00, B, B, p00, p00}));
}

TEST(StretchBlt, RefusesEmptyMirroredOrOutOfBoundsRectangles) {
    BitmapPtr source = MakeCoordinatePicture(4, 4);
    BitmapPtr target = createBitmap(4, 4, 1, 32);
    Drawing d;
    ScopedSelection in(*d.from, *source), out(*d.to, *target);
    // The four refusals are an empty width, a negative width, a source reaching column 5 of a
    // picture 4 wide, and a source starting at -1. A source rectangle is thus refused where a
    // target rectangle would be clipped.
    const Rect whole = Rect::ofSize(0, 0, 4, 4);
    EXPECT_FALSE(stretchBlt(*d.to, Rect::ofSize(0, 0, 0, 4), *d.from, whole));
    EXPECT_FALSE(stretchBlt(*d.to, Rect::ofSize(4, 0, -4, 4), *d.from, whole));
    EXPECT_FALSE(stretchBlt(*d.to, whole, *d.from, Rect::ofSize(1, 0, 4, 4)));
    EXPECT_FALSE(stretchBlt(*d.to, whole, *d.from, Rect::ofSize(-1, 0, 2, 2)));
    // A refused stretch must leave the target untouched, still in its initial black.
    EXPECT_EQ(readBitmapPixels(*target), std::vector<Colour>(16, kBlack));
}

TEST(StretchBlt, BlackOnWhiteKeepsDarkPixelsWhenShrinking) {
    // One black pixel in four: nearest pixel may drop it, merging keeps it.
    const Colour W = kWhite, B = kBlack;
    BitmapPtr source = MakePicture(2, 2, {W, W, W, B});
    BitmapPtr target = createBitmap(1, 1, 1, 32);
    Drawing d;
    ScopedSelection in(*d.from, *source), out(*d.to, *target);
    EXPECT_EQ(setStretchMode(*d.to, StretchMode::BlackOnWhite), StretchMode::BlackOnWhite);
    ASSERT_TRUE(stretchBlt(*d.to, Rect::ofSize(0, 0, 1, 1), *d.from, Rect::ofSize(0, 0, 2, 2)));
    // All four source pixels fall on this one target pixel. Averaging would give a grey of about
    // 191, while merging lets the single black pixel win.
    EXPECT_EQ(readBitmapPixels(*target), std::vector<Colour>{B});
}

TEST(StretchBlt, ConvertsColourToBlackAndWhite) {
    const Colour W = kWhite, grey = makeColour(200, 200, 200);
    BitmapPtr source = MakePicture(3, 1, {W, grey, kBlack});
    BitmapPtr target = createBitmap(3, 1, 1, 1);
    Drawing d;
    ScopedSelection in(*d.from, *source), out(*d.to, *target);
    setStretchMode(*d.to, StretchMode::ColourOnColour);
    ASSERT_TRUE(stretchBlt(*d.to, Rect::ofSize(0, 0, 3, 1), *d.from, Rect::ofSize(0, 0, 3, 1)));
    // The grey of 200 turns black although it is nearer to white, so the conversion does not round
    // to the nearest of the two colours.
    EXPECT_EQ(readBitmapPixels(*target), (std::vector<Colour>{W, kBlack, kBlack}));
}

TEST(Selection, ABitmapLivesInOneSurfaceAtATimeAndScopesRestoreTheOldOne) {
    BitmapPtr bitmap = createBitmap(1, 1, 1, 32);
    BitmapPtr other = createBitmap(1, 1, 1, 32);
    SurfacePtr first = createMemorySurface(), second = createMemorySurface();
    // Starts out non-null on purpose: finding null after the call proves that selectBitmap wrote
    // the previous selection.
    Bitmap* previous = other.get();
    ASSERT_TRUE(selectBitmap(*first, bitmap.get(), &previous));
    EXPECT_EQ(previous, nullptr);
    EXPECT_FALSE(selectBitmap(*second, bitmap.get()));
    {
        ScopedSelection scoped(*first, *other);
        ASSERT_TRUE(scoped);
        // The refused selection is a temporary that is tested as a bool and destroyed at once. Its
        // end must not disturb the hold that first has on other.
        EXPECT_FALSE(ScopedSelection(*second, *other)) << "other is taken by first";
    }
    ASSERT_TRUE(selectBitmap(*first, nullptr, &previous));
    // Getting bitmap back here proves that leaving the scope reselected it and did not just empty
    // the surface.
    EXPECT_EQ(previous, bitmap.get());
}

TEST(Selection, DestroyingASelectedBitmapLeavesTheSurfaceEmpty) {
    SurfacePtr surface = createMemorySurface();
    BrushPtr white = createSolidBrush(kWhite);
    BitmapPtr bitmap = createBitmap(1, 1, 1, 32);
    ASSERT_TRUE(selectBitmap(*surface, bitmap.get()));
    // Destroying the bitmap must also clear the surface's reference to it. The fill then fails as
    // it does on a surface that never had a bitmap, instead of writing to freed memory.
    bitmap.reset();
    EXPECT_FALSE(fillRect(*surface, Rect{0, 0, 1, 1}, *white));
}

}  // namespace
}  // namespace zelplatform
