#pragma once

#include <cstdint>

namespace ZELThumbnail {

// Where a source picture lands in a requested box: scaled with its aspect
// kept and centred. The component's bitmap carries the left and top
// margins only (resultWidth/resultHeight); a padded picture is the box.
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
ThumbnailFit FitThumbnail(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t boxWidth,
                          std::int32_t boxHeight);

}  // namespace ZELThumbnail
