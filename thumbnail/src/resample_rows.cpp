/*
 * Scales a picture row by row, so that the whole source need not be in memory. The constructor
 * works out which source cells each target cell draws on and their fixed-point weights. addRow or
 * skipRow must then be called once per source row, in order, because rowsSeen_ serves as the row's
 * index. With summing_ set, raw samples pile up in columnSums_ and are weighed once per target
 * row; otherwise rows are scaled across, kept in held_ and combined downwards. Either way a target
 * row is written as soon as its last source row has come.
 */
#include "resample_rows.h"

#include <algorithm>
#include <cmath>

namespace ZELThumbnail {

namespace {

// Drops the fraction bits and limits the result to 0..255. The shift rounds down, so callers start
// their sums at kHalf to round to nearest.
std::uint8_t clip8(std::int32_t sum) {
    const std::int32_t v = sum >> kWeightBits;
    return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

constexpr std::int32_t kHalf = 1 << (kWeightBits - 1);

}  // namespace

// Averages, for each target cell, the source cells whose centres fall in its window. From 10 cells
// to 4 the scale is 2.5 and support 1.25, which gives the runs 0-2, 3-4, 5-7 and 8-9 with weights
// of 1/3 or 1/2. When enlarging, the window stays one cell wide, so a target takes a single source
// cell.
AxisTaps AreaTaps(std::int32_t sourceLength, std::int32_t targetLength) {
    AxisTaps taps;
    const double scale = double(sourceLength) / double(targetLength);
    const double filterScale = std::max(scale, 1.0);
    const double support = 0.5 * filterScale;
    taps.stride = std::int32_t(std::ceil(support)) * 2 + 1;
    taps.first.resize(std::size_t(targetLength));
    taps.count.resize(std::size_t(targetLength));
    taps.weights.assign(std::size_t(targetLength) * std::size_t(taps.stride), 0);
    std::vector<double> k(std::size_t(taps.stride));
    for (std::int32_t i = 0; i < targetLength; ++i) {
        const double centre = (i + 0.5) * scale;
        const std::int32_t first = std::max(std::int32_t(centre - support + 0.5), 0);
        const std::int32_t end = std::min(std::int32_t(centre + support + 0.5), sourceLength);
        const std::int32_t n = std::min(std::max(end - first, 0), taps.stride);
        double total = 0;
        for (std::int32_t x = 0; x < n; ++x) {
            // A source cell counts when its centre lies in (centre - support, centre + support].
            const double at = (x + first - centre + 0.5) / filterScale;
            // Open on one side, so a centre right on the border of two windows counts once: from
            // 10 to 4, cell 2 lies at 0.5 for target 0 and counts, but at -0.5 for target 1 and
            // does not.
            k[std::size_t(x)] = at > -0.5 && at <= 0.5 ? 1.0 : 0.0;
            total += k[std::size_t(x)];
        }
        taps.first[std::size_t(i)] = first;
        taps.count[std::size_t(i)] = n;
        std::int32_t* w = &taps.weights[std::size_t(i) * std::size_t(taps.stride)];
        for (std::int32_t x = 0; x < n; ++x)
            w[x] = std::int32_t(0.5 + (total != 0 ? k[std::size_t(x)] / total : 0.0) * (1 << kWeightBits));
    }
    // Weights are compared within one target only; runs of 3 and of 2 cells, with different
    // weights, still count as even.
    taps.even = true;
    for (std::int32_t i = 0; i < targetLength && taps.even; ++i) {
        const std::int32_t* w = &taps.weights[std::size_t(i) * std::size_t(taps.stride)];
        for (std::int32_t x = 1; x < taps.count[std::size_t(i)]; ++x)
            taps.even = taps.even && w[x] == w[0];
    }
    return taps;
}

AxisTaps NearestTaps(std::int32_t sourceLength, std::int32_t targetLength) {
    AxisTaps taps;
    taps.stride = 1;
    taps.even = true;
    taps.first.resize(std::size_t(targetLength));
    taps.count.assign(std::size_t(targetLength), 1);
    taps.weights.assign(std::size_t(targetLength), 1 << kWeightBits);
    // Takes the source cell under the target cell's centre, in whole numbers: from 10 to 4 this
    // gives 1, 3, 6 and 8. 2i + 1 stays below 2 * targetLength, so the index stays below
    // sourceLength.
    for (std::int32_t i = 0; i < targetLength; ++i)
        taps.first[std::size_t(i)] = std::int32_t(std::uint64_t(2 * std::int64_t(i) + 1) * std::uint64_t(sourceLength) /
                                                  (2 * std::uint64_t(targetLength)));
    return taps;
}

ResampleRows::ResampleRows(const PictureSize& from, const PictureSize& to, bool nearest)
    : from_(from), to_(to) {
    across_ = nearest ? NearestTaps(from.width, to.width) : AreaTaps(from.width, to.width);
    down_ = nearest ? NearestTaps(from.height, to.height) : AreaTaps(from.height, to.height);
    // An unchanged width copies rows across: both kinds of taps are then the identity.
    sameWidth_ = from.width == to.width;
    // Summing needs alike weights on both axes, since a single product weighs the whole block, and
    // target rows that share no source row, since the sums are cleared after each target.
    // Enlarging 2 rows to 4 fails the second test: targets 0 and 1 both draw on row 0.
    summing_ = across_.even && down_.even;
    for (std::int32_t i = 0; i + 1 < to.height && summing_; ++i)
        summing_ = down_.first[std::size_t(i + 1)] >= down_.first[std::size_t(i)] + down_.count[std::size_t(i)];
    // Keeps the 32-bit column sums from overflowing: 255 * 2^23 is 2139095040, below 2^32.
    for (std::int32_t i = 0; i < to.height && summing_; ++i)
        summing_ = down_.count[std::size_t(i)] > 0 && down_.count[std::size_t(i)] <= (1 << 23);
    // Marks the source rows that some target row gives weight to; nearest pixel from 10 rows to 4
    // wants just 1, 3, 6 and 8.
    wanted_.assign(std::size_t(std::max(from.height, 0)), false);
    for (std::int32_t i = 0; i < to.height; ++i) {
        const std::int32_t* w = &down_.weights[std::size_t(i) * std::size_t(down_.stride)];
        for (std::int32_t k = 0; k < down_.count[std::size_t(i)]; ++k)
            if (w[k] != 0)
                wanted_[std::size_t(down_.first[std::size_t(i)] + k)] = true;
    }
}

bool ResampleRows::wantsRow(std::int32_t y) const {
    return y >= 0 && y < from_.height && wanted_[std::size_t(y)];
}

void ResampleRows::addToSums(const std::uint8_t* pixels, int pixelBytes) {
    // A row between two targets must stay out, or it would be added to the next target's sums.
    if (!wantsRow(rowsSeen_))
        return;
    const std::size_t bytes = std::size_t(from_.width) * std::size_t(pixelBytes);
    // A new pixel size starts the sums afresh, so pixelBytes must not change within the rows of
    // one target.
    if (sumStep_ != pixelBytes) {
        sumStep_ = pixelBytes;
        columnSums_.assign(bytes, 0);
    }
    // Alpha (the fourth byte) is summed too: one plain loop over the row.
    std::uint32_t* sums = columnSums_.data();
    for (std::size_t i = 0; i < bytes; ++i)
        sums[i] += pixels[i];
}

void ResampleRows::emitSummedRows(Picture& out) {
    while (nextTarget_ < to_.height) {
        const std::size_t t = std::size_t(nextTarget_);
        if (down_.first[t] + down_.count[t] > rowsSeen_)
            return;
        const std::int64_t down = down_.weights[t * std::size_t(down_.stride)];
        std::uint8_t* target = out.row(nextTarget_);
        const std::size_t step = std::size_t(sumStep_);
        for (std::int32_t x = 0; x < to_.width && sumStep_ > 0; ++x) {
            const std::int32_t n = across_.count[std::size_t(x)];
            // One product carries both axes and 2 * kWeightBits fraction bits. For a block of 2 by
            // 2 it stands for 1/4: samples adding up to 403 give 100.75, rounded once to 101.
            const std::int64_t weight = down * across_.weights[std::size_t(x) * std::size_t(across_.stride)];
            const std::uint32_t* p = columnSums_.data() + std::size_t(across_.first[std::size_t(x)]) * step;
            std::int64_t r = 0, g = 0, b = 0;
            for (std::int32_t k = 0; k < n; ++k, p += step) {
                r += p[0];
                g += p[1];
                b += p[2];
            }
            constexpr int kShift = 2 * kWeightBits;
            constexpr std::int64_t kRound = std::int64_t(1) << (kShift - 1);
            target[3 * x] = std::uint8_t(std::min<std::int64_t>(255, (r * weight + kRound) >> kShift));
            target[3 * x + 1] = std::uint8_t(std::min<std::int64_t>(255, (g * weight + kRound) >> kShift));
            target[3 * x + 2] = std::uint8_t(std::min<std::int64_t>(255, (b * weight + kRound) >> kShift));
        }
        std::fill(columnSums_.begin(), columnSums_.end(), 0u);
        ++nextTarget_;
    }
}

void ResampleRows::addRow(const std::uint8_t* pixels, int pixelBytes, Picture& out) {
    if (summing_) {
        addToSums(pixels, pixelBytes);
        ++rowsSeen_;
        emitSummedRows(out);
        return;
    }
    std::vector<std::uint8_t> row(std::size_t(to_.width) * 3);
    const std::size_t step = std::size_t(pixelBytes);
    if (sameWidth_) {
        for (std::int32_t x = 0; x < to_.width; ++x)
            std::copy_n(pixels + std::size_t(x) * step, 3, &row[std::size_t(x) * 3]);
    } else {
        for (std::int32_t x = 0; x < to_.width; ++x) {
            const std::int32_t n = across_.count[std::size_t(x)];
            const std::int32_t* w = &across_.weights[std::size_t(x) * std::size_t(across_.stride)];
            const std::uint8_t* p = pixels + std::size_t(across_.first[std::size_t(x)]) * step;
            std::int32_t r = kHalf, g = kHalf, b = kHalf;
            if (across_.even && n > 0) {
                // Alike weights: sum first, weigh once (the same result).
                std::int32_t sr = 0, sg = 0, sb = 0;
                for (std::int32_t k = 0; k < n; ++k, p += step) {
                    sr += p[0];
                    sg += p[1];
                    sb += p[2];
                }
                r += sr * w[0];
                g += sg * w[0];
                b += sb * w[0];
            } else {
                for (std::int32_t k = 0; k < n; ++k, p += step) {
                    r += std::int32_t(p[0]) * w[k];
                    g += std::int32_t(p[1]) * w[k];
                    b += std::int32_t(p[2]) * w[k];
                }
            }
            row[std::size_t(x) * 3] = clip8(r);
            row[std::size_t(x) * 3 + 1] = clip8(g);
            row[std::size_t(x) * 3 + 2] = clip8(b);
        }
    }
    held_.push_back(std::move(row));
    ++rowsSeen_;
    emitReadyRows(out);
}

void ResampleRows::skipRow(Picture& out) {
    if (summing_) {
        ++rowsSeen_;
        emitSummedRows(out);
        return;
    }
    // The empty entry keeps held_ in step with the source rows, so that first + k - heldFirst_
    // still finds the right one. This holds only for rows that wantsRow turns down.
    held_.emplace_back();  // never read: no target row draws on it
    ++rowsSeen_;
    emitReadyRows(out);
}

void ResampleRows::emitReadyRows(Picture& out) {
    // One source row can complete several targets when enlarging: from 2 rows to 4, row 0
    // completes targets 0 and 1.
    while (nextTarget_ < to_.height) {
        const std::size_t t = std::size_t(nextTarget_);
        const std::int32_t first = down_.first[t];
        const std::int32_t n = down_.count[t];
        if (first + n > rowsSeen_)
            return;
        const std::int32_t* w = &down_.weights[t * std::size_t(down_.stride)];
        std::uint8_t* target = out.row(nextTarget_);
        const std::size_t bytes = std::size_t(to_.width) * 3;
        if (n == 1 && w[0] == 1 << kWeightBits) {
            std::copy_n(held_[std::size_t(first - heldFirst_)].data(), bytes, target);
        } else {
            // Weights add up to 2^22 and samples are below 2^8: sums stay below 2^31.
            sums_.assign(bytes, kHalf);
            for (std::int32_t k = 0; k < n; ++k) {
                if (w[k] == 0)
                    continue;
                const std::uint8_t* from = held_[std::size_t(first + k - heldFirst_)].data();
                const std::int32_t weight = w[k];
                for (std::size_t c = 0; c < bytes; ++c)
                    sums_[c] += std::int32_t(from[c]) * weight;
            }
            for (std::size_t c = 0; c < bytes; ++c)
                target[c] = clip8(sums_[c]);
        }
        ++nextTarget_;
        // Rows before the next target's first are no longer needed.
        const std::int32_t keepFrom = nextTarget_ < to_.height ? down_.first[std::size_t(nextTarget_)] : rowsSeen_;
        // heldFirst_ moves along with each pop, as it is the source index of the front of held_
        // that the lookups above count from. From 2 rows to 4, row 0 stays until target 1 is
        // written.
        while (heldFirst_ < keepFrom && !held_.empty()) {
            held_.pop_front();
            ++heldFirst_;
        }
    }
}

}  // namespace ZELThumbnail
