#include "zelthumbnail/fit.h"

#include <algorithm>
#include <cmath>

namespace ZELThumbnail {

namespace {

// Truncates toward zero and holds the value inside [1, limit]. The fitted
// side can only pass the box through rounding; below 1 it would vanish.
std::int32_t fittedSide(double value, std::int32_t limit) {
    const double truncated = std::trunc(value);
    if (!(truncated >= 1.0))
        return 1;
    if (truncated >= double(limit))
        return limit;
    return std::int32_t(truncated);
}

}  // namespace

ThumbnailFit FitThumbnail(std::int32_t sourceWidth, std::int32_t sourceHeight,
                          std::int32_t boxWidth, std::int32_t boxHeight) {
    const std::int32_t w = std::max(sourceWidth, 1);
    const std::int32_t h = std::max(sourceHeight, 1);
    const std::int32_t W = std::max(boxWidth, 1);
    const std::int32_t H = std::max(boxHeight, 1);

    const double sourceAspect = double(w) / double(h);
    const double boxAspect = double(W) / double(H);

    ThumbnailFit fit;
    if (sourceAspect > boxAspect) {
        fit.fittedWidth = W;
        fit.fittedHeight = fittedSide(double(W) / sourceAspect, H);
    } else {  // a tie fills the height
        fit.fittedWidth = fittedSide(double(H) * sourceAspect, W);
        fit.fittedHeight = H;
    }
    fit.offsetX = (W - fit.fittedWidth) / 2;
    fit.offsetY = (H - fit.fittedHeight) / 2;
    return fit;
}

}  // namespace ZELThumbnail
