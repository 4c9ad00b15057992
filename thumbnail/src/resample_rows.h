#pragma once

#include "zelthumbnail/picture.h"
#include "zelthumbnail/plan.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace ZELThumbnail {

// The source cells behind each target cell of one axis, with weights in
// fixed point (kWeightBits fraction bits) that add up to one.
struct AxisTaps {
    std::vector<std::int32_t> first;    // first source cell of each target cell
    std::vector<std::int32_t> count;    // how many follow it
    std::vector<std::int32_t> weights;  // `stride` per target cell
    std::int32_t stride = 0;
    bool even = false;  // every cell's weights are alike (box shrinking, nearest pixel)
};

constexpr int kWeightBits = 22;

// Area averaging as Pillow's BOX filter: the source cells whose centres lie
// in the target cell's span, averaged alike; enlarging takes the nearest.
AxisTaps AreaTaps(std::int32_t sourceLength, std::int32_t targetLength);
// The source cell under each target cell's centre, as the component's
// nearest-pixel stretch takes it.
AxisTaps NearestTaps(std::int32_t sourceLength, std::int32_t targetLength);

// Rows of RGB triples resampled to `to` while they stream past: each
// source row is resampled across at once, and a target row is made as soon
// as the source rows it draws on have come. Holds only the few resampled
// rows one target row needs.
class ResampleRows {
public:
    ResampleRows(const PictureSize& from, const PictureSize& to, bool nearest);

    // Whether source row y contributes to any target row (rows that do not
    // may be skipped with skipRow).
    bool wantsRow(std::int32_t y) const;
    // The next source row, from.width pixels of `pixelBytes` (3 or 4) whose
    // first three are red, green and blue; finished rows go to `out`, which
    // must be to.width x to.height.
    void addRow(const std::uint8_t* pixels, int pixelBytes, Picture& out);
    void skipRow(Picture& out);
    bool finished() const { return nextTarget_ >= to_.height; }

private:
    void emitReadyRows(Picture& out);
    // The fast road for alike weights and target rows that share no source
    // row (shrinking): source rows are summed as they come, and each
    // target row is weighed once, across, from the sums.
    void addToSums(const std::uint8_t* pixels, int pixelBytes);
    void emitSummedRows(Picture& out);

    PictureSize from_;
    PictureSize to_;
    AxisTaps across_;
    AxisTaps down_;
    std::vector<bool> wanted_;
    std::deque<std::vector<std::uint8_t>> held_;  // resampled rows from heldFirst_ on
    std::int32_t heldFirst_ = 0;
    std::int32_t rowsSeen_ = 0;
    std::int32_t nextTarget_ = 0;
    bool sameWidth_ = false;
    std::vector<std::int32_t> sums_;
    bool summing_ = false;
    int sumStep_ = 0;                 // bytes per pixel of the summed rows
    std::vector<std::uint32_t> columnSums_;
};

}  // namespace ZELThumbnail
