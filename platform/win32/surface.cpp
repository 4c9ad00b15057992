/*
 * Creates memory surfaces and solid brushes, and fills and stretches on the bitmap selected into a
 * surface. Surface and bitmap point at each other through selected and selectedIn; selectBitmap
 * and the destructor keep the two sides in step. Filling goes through GDI, while stretching works
 * on the pixels directly.
 */
#include "bitmap_store.h"

#include "../common/stretch_pixels.h"

#include <algorithm>
#include <new>
#include <vector>

namespace zelplatform {

Surface::~Surface() {
    // Putting the original back releases the bitmap from the device context before that is
    // deleted. Clearing selectedIn keeps the bitmap from pointing at a dead surface and lets it be
    // selected elsewhere.
    if (selected) {
        SelectObject(dc, original);
        selected->selectedIn = nullptr;
    }
    DeleteDC(dc);
}

void SurfaceDeleter::operator()(Surface* surface) const noexcept { delete surface; }

void BrushDeleter::operator()(Brush* brush) const noexcept { delete brush; }

SurfacePtr createMemorySurface() {
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return nullptr;
    // A null result instead of an exception lets the device context be deleted here.
    Surface* surface = new (std::nothrow) Surface(dc);
    if (!surface) {
        DeleteDC(dc);
        return nullptr;
    }
    SetStretchBltMode(dc, BLACKONWHITE);
    return SurfacePtr(surface);
}

BrushPtr createSolidBrush(Colour colour) {
    HBRUSH handle = CreateSolidBrush(COLORREF(colour));  // both 0x00BBGGRR
    if (!handle)
        return nullptr;
    Brush* brush = new (std::nothrow) Brush(handle, colour);
    if (!brush) {
        DeleteObject(handle);
        return nullptr;
    }
    return BrushPtr(brush);
}

bool selectBitmap(Surface& surface, Bitmap* bitmap, Bitmap** previous) {
    // GDI allows a bitmap in one device context at a time. Selecting it again into the same
    // surface is fine.
    if (bitmap && bitmap->selectedIn && bitmap->selectedIn != &surface)
        return false;
    // A null bitmap selects the original, which leaves the surface without one. The links change
    // only after GDI has agreed.
    if (SelectObject(surface.dc, bitmap ? HGDIOBJ(bitmap->handle()) : surface.original) == nullptr)
        return false;
    if (previous)
        *previous = surface.selected;
    // The old link is cleared before the new one is set; in the other order, selecting the same
    // bitmap again would end with selectedIn null.
    if (surface.selected)
        surface.selected->selectedIn = nullptr;
    surface.selected = bitmap;
    if (bitmap)
        bitmap->selectedIn = &surface;
    return true;
}

bool fillRect(Surface& surface, const Rect& rect, const Brush& brush) {
    if (!surface.selected)
        return false;
    const BitmapFormat& f = surface.selected->format();
    // Clips to the bitmap: on a width of 100, a span from -5 to 120 becomes 0 to 100. A rectangle
    // with nothing left inside succeeds without drawing.
    RECT r{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, f.width),
           std::min(rect.bottom, f.height)};
    if (r.left >= r.right || r.top >= r.bottom)
        return true;
    return FillRect(surface.dc, &r, brush.handle) != 0;
}

StretchMode setStretchMode(Surface& surface, StretchMode mode) {
    const StretchMode previous = surface.stretchMode;
    surface.stretchMode = mode;
    SetStretchBltMode(surface.dc, mode == StretchMode::BlackOnWhite ? BLACKONWHITE : COLORONCOLOR);
    return previous;
}

// GDI's own stretching differs between systems in which source pixel it
// picks; the layer promises one rule everywhere, so the copy works on the
// sections' pixels, as the other backend does.
bool stretchBlt(Surface& target, const Rect& to, const Surface& source, const Rect& from) {
    Bitmap* out = target.selected;
    const Bitmap* in = source.selected;
    if (!out || !in || to.width() <= 0 || to.height() <= 0 || from.width() <= 0 || from.height() <= 0)
        return false;
    const BitmapFormat& inFormat = in->format();
    if (from.left < 0 || from.top < 0 || from.right > inFormat.width || from.bottom > inFormat.height)
        return false;
    // GDI may hold drawing calls back in a batch, so an earlier fillRect must reach the pixels
    // before they are used directly.
    GdiFlush();
    return stretchPixels(*out, to, *in, from, target.stretchMode == StretchMode::BlackOnWhite);
}

}  // namespace zelplatform
