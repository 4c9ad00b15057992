/*
 * Fits a picture into a box with its proportions kept and draws it. FitThumbnail does the
 * arithmetic for the fitted size and the margins, and the other functions build on its answer:
 * ComposeThumbnail draws the picture at its margins, ScaleThumbnail makes the fitted picture
 * alone, and ShrinksBeforeFitting tells whether shrinking first leaves the final fit unchanged.
 * Both drawing functions go through drawFitted, which returns null when a bitmap, surface, brush,
 * selection or blit fails.
 */
#include "zelshell/thumbnail.h"

#include "zelplatform/surface.h"

#include <algorithm>
#include <cmath>

namespace ZELShell {

namespace {

// Truncates toward zero and holds the value inside [1, limit]. The fitted
// side can only pass the box through rounding; below 1 it would vanish.
std::int32_t fittedSide(double value, std::int32_t limit) {
    const double truncated = std::trunc(value);
    // The negated test also sends a NaN to 1. A 1000 x 1 picture in a 100 x 100 box gives 0.1,
    // which truncates to 0 and is raised to 1.
    if (!(truncated >= 1.0))
        return 1;
    if (truncated >= double(limit))
        return limit;
    return std::int32_t(truncated);
}

}  // namespace

ThumbnailFit FitThumbnail(std::int32_t sourceWidth, std::int32_t sourceHeight,
                          std::int32_t boxWidth, std::int32_t boxHeight) {
    // Sides below 1 are raised to 1, which keeps the divisions below away from zero.
    const std::int32_t w = std::max(sourceWidth, 1);
    const std::int32_t h = std::max(sourceHeight, 1);
    const std::int32_t W = std::max(boxWidth, 1);
    const std::int32_t H = std::max(boxHeight, 1);

    const double sourceAspect = double(w) / double(h);
    const double boxAspect = double(W) / double(H);

    ThumbnailFit fit;
    // A source relatively wider than the box fills the width: 400 x 200 in 100 x 100 has aspects 2
    // and 1 and becomes 100 x 50. A 200 x 400 source fills the height and becomes 50 x 100.
    if (sourceAspect > boxAspect) {
        fit.fittedWidth = W;
        fit.fittedHeight = fittedSide(double(W) / sourceAspect, H);
    } else {  // a tie fills the height
        fit.fittedWidth = fittedSide(double(H) * sourceAspect, W);
        fit.fittedHeight = H;
    }
    // The halves round down, so an odd remainder puts its extra pixel at the right or bottom: a
    // fitted height of 1 in 100 leaves 49 rows above and 50 below.
    fit.offsetX = (W - fit.fittedWidth) / 2;
    fit.offsetY = (H - fit.fittedHeight) / 2;
    return fit;
}

bool ShrinksBeforeFitting(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t boxWidth,
                          std::int32_t boxHeight, ThumbnailFit& fit) {
    fit = FitThumbnail(sourceWidth, sourceHeight, boxWidth, boxHeight);
    // Multiplied in 64 bits, as 70000 x 70000 no longer fits in 32. A source with a zero side has
    // area 0 and does not count as shrinking.
    const bool smaller = std::int64_t(fit.fittedWidth) * fit.fittedHeight < std::int64_t(sourceWidth) * sourceHeight;
    // The fitted size is fitted once more because truncation can cost a pixel: a side that comes
    // back as 65.999 instead of 66 would become 65. The caller's fit is filled in whatever the
    // answer.
    return smaller && FitThumbnail(fit.fittedWidth, fit.fittedHeight, boxWidth, boxHeight) == fit;
}

namespace {

// Draws the source at `fit` in a new bitmap of `width` x `height` on white.
zelplatform::BitmapPtr drawFitted(const zelplatform::Bitmap& source, const ThumbnailFit& fit, std::int32_t width,
                                  std::int32_t height) {
    using namespace zelplatform;
    const BitmapFormat format = getBitmapFormat(source);

    BitmapPtr result = createBitmap(width, height, format.planes, format.bitsPerPixel);
    SurfacePtr from = createMemorySurface();
    SurfacePtr to = createMemorySurface();
    BrushPtr white = createSolidBrush(kWhite);
    if (!result || !from || !to || !white)
        return nullptr;

    // The source is only read; selecting it does not change it.
    ScopedSelection sourceSelected(*from, const_cast<Bitmap&>(source));
    // Declared after the surfaces and bitmaps, the selections are undone before the surfaces are
    // destroyed and before the caller gets the bitmap.
    ScopedSelection resultSelected(*to, *result);
    if (!sourceSelected || !resultSelected)
        return nullptr;
    // Margins show white; a picture that fills the box leaves none.
    const bool fillsBox = fit.offsetX == 0 && fit.offsetY == 0 && fit.fittedWidth >= width && fit.fittedHeight >= height;
    if (!fillsBox)
        fillRect(*to, Rect{0, 0, width, height}, *white);
    setStretchMode(*to, StretchMode::ColourOnColour);
    if (!stretchBlt(*to, Rect::ofSize(fit.offsetX, fit.offsetY, fit.fittedWidth, fit.fittedHeight), *from,
                    Rect::ofSize(0, 0, format.width, format.height)))
        return nullptr;
    return result;
}

}  // namespace

zelplatform::BitmapPtr ComposeThumbnail(const zelplatform::Bitmap& source, std::int32_t boxWidth,
                                        std::int32_t boxHeight) {
    const zelplatform::BitmapFormat format = zelplatform::getBitmapFormat(source);
    const ThumbnailFit fit = FitThumbnail(format.width, format.height, boxWidth, boxHeight);
    return drawFitted(source, fit, fit.resultWidth(), fit.resultHeight());
}

zelplatform::BitmapPtr ScaleThumbnail(const zelplatform::Bitmap& source, std::int32_t boxWidth,
                                      std::int32_t boxHeight) {
    const zelplatform::BitmapFormat format = zelplatform::getBitmapFormat(source);
    ThumbnailFit fit = FitThumbnail(format.width, format.height, boxWidth, boxHeight);
    // The bitmap gets exactly the fitted size, so drawFitted finds it filled and paints no white:
    // 400 x 200 in a 100 x 100 box comes out as 100 x 50.
    fit.offsetX = 0;
    fit.offsetY = 0;
    return drawFitted(source, fit, fit.fittedWidth, fit.fittedHeight);
}

}  // namespace ZELShell
