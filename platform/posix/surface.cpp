/*
 * Drawing on memory surfaces, which hold no pixels themselves: fills and stretches go to whichever
 * bitmap is selected, and fail when there is none. Selection is a link kept on both sides,
 * Surface::selected and Bitmap::selectedIn, so a bitmap is in at most one surface at a time and
 * both pointers must change together. Nothing here frees a bitmap.
 */
#include "bitmap_store.h"

#include "../common/stretch_pixels.h"

#include <algorithm>
#include <new>
#include <vector>

namespace zelplatform {

void SurfaceDeleter::operator()(Surface* surface) const noexcept {
    // The bitmap outlives the surface, so its back link is cleared first; otherwise it would point
    // at freed memory and selectBitmap would refuse it elsewhere.
    if (surface && surface->selected)
        surface->selected->selectedIn = nullptr;
    delete surface;
}

void BrushDeleter::operator()(Brush* brush) const noexcept { delete brush; }

// When memory runs out the result is an empty pointer, not an exception.
SurfacePtr createMemorySurface() { return SurfacePtr(new (std::nothrow) Surface()); }

BrushPtr createSolidBrush(Colour colour) { return BrushPtr(new (std::nothrow) Brush(colour)); }

bool selectBitmap(Surface& surface, Bitmap* bitmap, Bitmap** previous) {
    // Selecting a bitmap again into the surface that already holds it is allowed. On refusal
    // neither the links nor *previous change.
    if (bitmap && bitmap->selectedIn && bitmap->selectedIn != &surface)
        return false;
    if (previous)
        *previous = surface.selected;
    // The old link is cleared before the new one is set: if both are the same bitmap, the reverse
    // order would leave its selectedIn null.
    if (surface.selected)
        surface.selected->selectedIn = nullptr;
    surface.selected = bitmap;
    if (bitmap)
        bitmap->selectedIn = &surface;
    return true;
}

bool fillRect(Surface& surface, const Rect& rect, const Brush& brush) {
    Bitmap* bitmap = surface.selected;
    if (!bitmap)
        return false;
    const BitmapFormat& f = bitmap->format();
    // Clipped to the bitmap: with width 10, left -5 and right 3 fill columns 0 to 2. An empty or
    // outlying rectangle draws nothing and still succeeds.
    const std::int32_t left = std::max(rect.left, 0);
    const std::int32_t top = std::max(rect.top, 0);
    const std::int32_t right = std::min(rect.right, f.width);
    const std::int32_t bottom = std::min(rect.bottom, f.height);
    for (std::int32_t y = top; y < bottom; ++y)
        for (std::int32_t x = left; x < right; ++x)
            bitmap->setPixel(x, y, brush.colour);
    return true;
}

StretchMode setStretchMode(Surface& surface, StretchMode mode) {
    const StretchMode previous = surface.stretchMode;
    surface.stretchMode = mode;
    return previous;
}

bool stretchBlt(Surface& target, const Rect& to, const Surface& source, const Rect& from) {
    Bitmap* out = target.selected;
    const Bitmap* in = source.selected;
    if (!out || !in || to.width() <= 0 || to.height() <= 0 || from.width() <= 0 || from.height() <= 0)
        return false;
    const BitmapFormat& inFormat = in->format();
    // The source rectangle must lie wholly inside its bitmap, while the target one may hang over
    // the edges and is clipped below.
    if (from.left < 0 || from.top < 0 || from.right > inFormat.width || from.bottom > inFormat.height)
        return false;

    const BitmapFormat& outFormat = out->format();
    const bool merge = target.stretchMode == StretchMode::BlackOnWhite;
    // 64-bit, so that differences such as y - to.top cannot overflow with extreme 32-bit
    // coordinates.
    const std::int64_t firstX = std::max<std::int64_t>(to.left, 0);
    const std::int64_t endX = std::min<std::int64_t>(to.right, outFormat.width);
    const std::int64_t firstY = std::max<std::int64_t>(to.top, 0);
    const std::int64_t endY = std::min<std::int64_t>(to.bottom, outFormat.height);
    if (firstX >= endX || firstY >= endY)
        return true;
    // Same size, same depth: every pixel maps to itself.
    if (to.width() == from.width() && to.height() == from.height() && inFormat.bitsPerPixel == 32 &&
        outFormat.bitsPerPixel == 32) {
        for (std::int64_t y = firstY; y < endY; ++y) {
            // Offsets count from the unclipped corner: with to.left -2 and from.left 0, target
            // column 0 takes source column 2.
            const std::uint8_t* source = in->row(std::int32_t(from.top + (y - to.top)));
            std::uint8_t* target = out->row(std::int32_t(y));
            for (std::int64_t x = firstX; x < endX; ++x) {
                const std::uint8_t* p = source + 4 * (from.left + (x - to.left));
                std::uint8_t* q = target + 4 * x;
                q[0] = p[0];
                q[1] = p[1];
                q[2] = p[2];
                // The fourth byte is cleared, not copied.
                q[3] = 0;
            }
        }
        return true;
    }
    return stretchPixels(*out, to, *in, from, merge);
}

}  // namespace zelplatform
