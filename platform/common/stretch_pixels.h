#pragma once

// The one stretching rule of the layer, shared by every backend so that a
// picture stretches to the same pixels everywhere. Works on any bitmap type
// that reads and writes pixels as colours.

#include "zelplatform/bitmap.h"
#include "zelplatform/surface.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace zelplatform {

struct StretchSpan {
    std::int64_t first;  // first source index
    std::int64_t count;  // source indices that merge into one target index
};

// The source indices behind target index i of a copy of `sourceLength`
// cells onto `targetLength` cells. Nearest pixel takes the source cell under
// the target cell's centre; merging takes every source cell it covers.
inline StretchSpan stretchSourceSpan(std::int64_t i, std::int64_t sourceLength, std::int64_t targetLength,
                                     bool merge) {
    // i and the lengths stay below 2^33: 128 bits hold the product.
    using Wide = __int128;
    const auto centre = std::int64_t(Wide(2 * i + 1) * sourceLength / (Wide(2) * targetLength));
    if (!merge || sourceLength <= targetLength)
        return {centre, 1};
    const auto first = std::int64_t(Wide(i) * sourceLength / targetLength);
    const auto end = std::int64_t(Wide(i + 1) * sourceLength / targetLength);
    return {first, std::max<std::int64_t>(end - first, 1)};
}

// Copies `from` of `in` onto `to` of `out`, clipped to `out`, by nearest
// pixel or, with `merge`, by ANDing every covered source pixel (black wins
// over white). Rectangles are checked by the caller. False only when memory
// runs out.
template <class Target, class Source>
bool stretchPixels(Target& out, const Rect& to, const Source& in, const Rect& from, bool merge) {
    const BitmapFormat& outFormat = out.format();
    const std::int64_t firstX = std::max<std::int64_t>(to.left, 0);
    const std::int64_t endX = std::min<std::int64_t>(to.right, outFormat.width);
    const std::int64_t firstY = std::max<std::int64_t>(to.top, 0);
    const std::int64_t endY = std::min<std::int64_t>(to.bottom, outFormat.height);
    if (firstX >= endX || firstY >= endY)
        return true;
    // Every target row takes the same source columns: work them out once.
    std::vector<StretchSpan> columns;
    try {
        columns.reserve(std::size_t(endX - firstX));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::int64_t x = firstX; x < endX; ++x)
        columns.push_back(stretchSourceSpan(x - to.left, from.width(), to.width(), merge));
    for (std::int64_t y = firstY; y < endY; ++y) {
        const StretchSpan rows = stretchSourceSpan(y - to.top, from.height(), to.height(), merge);
        for (std::int64_t x = firstX; x < endX; ++x) {
            const StretchSpan& span = columns[std::size_t(x - firstX)];
            Colour colour = kWhite;
            for (std::int64_t sy = rows.first; sy < rows.first + rows.count; ++sy)
                for (std::int64_t sx = span.first; sx < span.first + span.count; ++sx)
                    colour &= in.pixel(std::int32_t(from.left + sx), std::int32_t(from.top + sy));
            out.setPixel(std::int32_t(x), std::int32_t(y), colour);
        }
    }
    return true;
}

}  // namespace zelplatform
