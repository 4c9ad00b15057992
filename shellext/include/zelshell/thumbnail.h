#pragma once

#include "zelplatform/bitmap.h"
#include "zelplatform/resource_library.h"
#include "zelcore/ZELString.h"

#include <cstdint>

namespace ZELShell {

// Where a source picture lands in a requested box: scaled with its aspect
// kept, centred, with margins on the left and top only.
struct ThumbnailFit {
    std::int32_t fittedWidth = 0;
    std::int32_t fittedHeight = 0;
    std::int32_t offsetX = 0;
    std::int32_t offsetY = 0;

    std::int32_t resultWidth() const { return offsetX + fittedWidth; }
    std::int32_t resultHeight() const { return offsetY + fittedHeight; }
};

inline bool operator==(const ThumbnailFit& a, const ThumbnailFit& b) {
    return a.fittedWidth == b.fittedWidth && a.fittedHeight == b.fittedHeight && a.offsetX == b.offsetX &&
           a.offsetY == b.offsetY;
}
inline bool operator!=(const ThumbnailFit& a, const ThumbnailFit& b) { return !(a == b); }

// Sizes below 1 (a degenerate box or source) count as 1, and a fitted side
// is never below 1, so every fit gives a picture of at least 1x1.
ThumbnailFit FitThumbnail(std::int32_t sourceWidth, std::int32_t sourceHeight,
                          std::int32_t boxWidth, std::int32_t boxHeight);

// True when a sourceWidth x sourceHeight picture is larger than its place in
// the box and the fitted picture fits the box exactly as the source does:
// shrinking it to `fit` early then leaves the caller's own fit a plain copy.
bool ShrinksBeforeFitting(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t boxWidth,
                          std::int32_t boxHeight, ThumbnailFit& fit);

// The source scaled into the box (nearest pixel) on a white ground, in the
// source's format. Null only when the result bitmap cannot be made.
zelplatform::BitmapPtr ComposeThumbnail(const zelplatform::Bitmap& source, std::int32_t boxWidth,
                                        std::int32_t boxHeight);

// The source scaled into the box (nearest pixel) with its aspect kept and
// no margins: fittedWidth x fittedHeight of FitThumbnail. Null only when the
// result bitmap cannot be made.
zelplatform::BitmapPtr ScaleThumbnail(const zelplatform::Bitmap& source, std::int32_t boxWidth,
                                      std::int32_t boxHeight);

// How thumbnails are decoded: at a reduced size where the format offers
// one whose fit into the box equals the full picture's (JPEG's 1/2, 1/4,
// 1/8), or always in full.
enum class ThumbnailDecode { kReduced, kFull };

// The first decodable thumbnail of the package at `path`, unscaled; null
// when there is none, when the package cannot be read, or when reading or
// decoding failed in any way (a crash, an abort or a hang of the decoder
// included, which never reach the caller). Never throws.
zelplatform::BitmapPtr PackageThumbnail(const ZELCore::ZELString& path);
// As above, decoded for the box: reduced where that keeps the fit.
zelplatform::BitmapPtr PackageThumbnail(const ZELCore::ZELString& path, std::int32_t boxWidth,
                                        std::int32_t boxHeight);

// The package's thumbnail fitted into the box. A package without a usable
// thumbnail (or no package at all) gets the fallback picture of `resources`
// (which may be null). Never throws and never fails short of running out of
// memory: the caller always gets a bitmap of at least 1x1.
zelplatform::BitmapPtr ExtractThumbnail(const ZELCore::ZELString& path, std::int32_t width,
                                        std::int32_t height,
                                        const zelplatform::ResourceLibrary* resources,
                                        ThumbnailDecode decode = ThumbnailDecode::kReduced);

}  // namespace ZELShell
