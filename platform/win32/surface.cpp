#include "bitmap_store.h"

#include <algorithm>
#include <new>
#include <vector>

namespace zelplatform {

namespace {

struct Span {
    std::int64_t first;  // first source index
    std::int64_t count;  // source indices that merge into one target index
};

// The source indices behind target index i: nearest pixel takes the source
// cell under the target cell's centre; merging takes every cell it covers.
Span sourceSpan(std::int64_t i, std::int64_t sourceLength, std::int64_t targetLength, bool merge) {
    using Wide = __int128;
    const auto centre = std::int64_t(Wide(2 * i + 1) * sourceLength / (Wide(2) * targetLength));
    if (!merge || sourceLength <= targetLength)
        return {centre, 1};
    const auto first = std::int64_t(Wide(i) * sourceLength / targetLength);
    const auto end = std::int64_t(Wide(i + 1) * sourceLength / targetLength);
    return {first, std::max<std::int64_t>(end - first, 1)};
}

}  // namespace

Surface::~Surface() {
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
    if (bitmap && bitmap->selectedIn && bitmap->selectedIn != &surface)
        return false;
    if (SelectObject(surface.dc, bitmap ? HGDIOBJ(bitmap->handle()) : surface.original) == nullptr)
        return false;
    if (previous)
        *previous = surface.selected;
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
    GdiFlush();
    const BitmapFormat& outFormat = out->format();
    const bool merge = target.stretchMode == StretchMode::BlackOnWhite;
    const std::int64_t firstX = std::max<std::int64_t>(to.left, 0);
    const std::int64_t endX = std::min<std::int64_t>(to.right, outFormat.width);
    const std::int64_t firstY = std::max<std::int64_t>(to.top, 0);
    const std::int64_t endY = std::min<std::int64_t>(to.bottom, outFormat.height);
    if (firstX >= endX || firstY >= endY)
        return true;
    std::vector<Span> columns;
    try {
        columns.reserve(std::size_t(endX - firstX));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::int64_t x = firstX; x < endX; ++x)
        columns.push_back(sourceSpan(x - to.left, from.width(), to.width(), merge));
    for (std::int64_t y = firstY; y < endY; ++y) {
        const Span rows = sourceSpan(y - to.top, from.height(), to.height(), merge);
        for (std::int64_t x = firstX; x < endX; ++x) {
            const Span& span = columns[std::size_t(x - firstX)];
            Colour colour = kWhite;
            for (std::int64_t sy = rows.first; sy < rows.first + rows.count; ++sy)
                for (std::int64_t sx = span.first; sx < span.first + span.count; ++sx)
                    colour &= in->pixel(std::int32_t(from.left + sx), std::int32_t(from.top + sy));
            out->setPixel(std::int32_t(x), std::int32_t(y), colour);
        }
    }
    return true;
}

}  // namespace zelplatform
