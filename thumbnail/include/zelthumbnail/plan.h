#pragma once

#include "zelthumbnail/fit.h"
#include "zelthumbnail/request.h"

#include <cstdint>

namespace ZELThumbnail {

struct PictureSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Everything the road decides from the picture's header, once: how far the
// decoder reduces, the size that is decoded, where the picture lands in
// the box and how large the finished picture is.
struct ThumbnailPlan {
    PictureSize upright;         // the full picture, turned upright
    std::int32_t orientation = 0;  // the imaging library's code, 0 = upright
    std::int32_t denominator = 1;  // 1 = in full; 2, 4 or 8 = reduced decode
    PictureSize decoded;         // what the decoder delivers, upright
    ThumbnailFit fit;            // fitted size and centring offsets in the box
    PictureSize result;          // the finished picture
    bool nearest = false;        // nearest pixel (the component) or area averaging
};

// Orientation codes 4 to 7 exchange width and height.
inline bool ExchangesSides(std::int32_t orientation) { return orientation >= 4 && orientation <= 7; }

// The plan for a picture stored as `stored` in `orientation`. `reduced[i]`
// is the stored size of the decode at 1/(2 << i), or 0 x 0 where the
// format has none. A reduced decode is chosen only where it still covers
// the fitted size (twice over where the picture is averaged) and fits the
// box exactly as the full picture does.
ThumbnailPlan PlanThumbnail(const PictureSize& stored, std::int32_t orientation, const PictureSize reduced[3],
                            const ThumbnailRequest& request);

}  // namespace ZELThumbnail
