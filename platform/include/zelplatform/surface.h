#pragma once

// Memory drawing surfaces: a bitmap is selected into a surface, and the
// surface fills rectangles with brushes and copies scaled pictures between
// surfaces.

#include "zelplatform/bitmap.h"

#include <cstdint>
#include <memory>

namespace zelplatform {

// A rectangle from (left, top) up to but not including (right, bottom).
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    // Edges beyond the 32-bit range are held at its end.
    static Rect ofSize(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
        return Rect{x, y, clamped(std::int64_t(x) + width), clamped(std::int64_t(y) + height)};
    }
    std::int64_t width() const { return std::int64_t(right) - left; }
    std::int64_t height() const { return std::int64_t(bottom) - top; }

private:
    static std::int32_t clamped(std::int64_t v) {
        return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : std::int32_t(v);
    }
};

class Surface;
struct SurfaceDeleter {
    void operator()(Surface* surface) const noexcept;
};
using SurfacePtr = std::unique_ptr<Surface, SurfaceDeleter>;

class Brush;
struct BrushDeleter {
    void operator()(Brush* brush) const noexcept;
};
using BrushPtr = std::unique_ptr<Brush, BrushDeleter>;

// A memory surface with no bitmap selected; drawing on it fails until one is.
SurfacePtr createMemorySurface();

BrushPtr createSolidBrush(Colour colour);

// Selects `bitmap` (or nothing, when null) into the surface and reports the
// previous selection through `previous`. Fails when the bitmap is selected
// into another surface. Destroying a selected bitmap or its surface undoes
// the selection.
bool selectBitmap(Surface& surface, Bitmap* bitmap, Bitmap** previous = nullptr);

// Fills the rectangle, clipped to the selected bitmap.
bool fillRect(Surface& surface, const Rect& rect, const Brush& brush);

enum class StretchMode {
    // Shrinking keeps the bitwise AND of the pixels it merges (black wins).
    BlackOnWhite = 1,
    // Shrinking drops whole rows and columns, enlarging repeats them: each
    // target pixel takes the source pixel nearest to its centre.
    ColourOnColour = 3,
};

// Sets the mode used by stretchBlt on this surface; answers the previous one.
// A new surface starts in BlackOnWhite.
StretchMode setStretchMode(Surface& surface, StretchMode mode);

// Copies `from` of the source surface's bitmap onto `to` of the target's,
// scaling in the target's stretch mode and converting colours. `to` is
// clipped to the target bitmap; `from` must lie inside the source bitmap.
// Both must have positive width and height (mirroring is not supported).
bool stretchBlt(Surface& target, const Rect& to, const Surface& source, const Rect& from);

// Keeps a bitmap selected for a scope and restores the previous selection.
class ScopedSelection {
public:
    ScopedSelection(Surface& surface, Bitmap& bitmap)
        : surface_(&surface), ok_(selectBitmap(surface, &bitmap, &previous_)) {}
    ~ScopedSelection() {
        if (ok_)
            selectBitmap(*surface_, previous_);
    }
    ScopedSelection(const ScopedSelection&) = delete;
    ScopedSelection& operator=(const ScopedSelection&) = delete;

    explicit operator bool() const { return ok_; }

private:
    Surface* surface_;
    Bitmap* previous_ = nullptr;
    bool ok_;
};

}  // namespace zelplatform
