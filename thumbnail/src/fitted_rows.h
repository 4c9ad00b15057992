#pragma once

#include "tessa/rows/data_buffer.h"
#include "tessa/rows/image_filter.h"
#include "tessa/rows/row_skipping.h"

#include <cstdint>
#include <vector>

namespace ZELThumbnail {

// The rows of a picture shrunk to `fitted` by nearest pixel while they
// stream: target cell i takes the source cell under its centre, as the
// thumbnail's nearest-pixel stretch does, so the result equals decoding in
// full and stretching afterwards, without ever holding the full picture.
// Whole-byte pixels and 1-bit pixels only (CanFitRows); every input row is
// consumed (rows not sampled are skipped where the input can), so a damaged
// tail still fails as it would in full.
class FittedRows : public Tessa::ImageFilter {
public:
    // Takes ownership of `input`; `fitted` is no larger than its size.
    FittedRows(Tessa::RowProviderInterface* input, const Tessa::Size& fitted);
    ~FittedRows() override;

    std::int32_t getNextRow(Tessa::DataBuffer& buffer) override;
    std::int32_t rowsRemaining() const override;

    // True when `input` delivers whole rows of pixels this filter samples.
    static bool CanFitRows(const Tessa::RowProviderInterface& input);

private:
    // Consumes one input row, into row_ when `keep` (or when the input
    // cannot skip rows).
    void readInputRow(bool keep);

    Tessa::RowProviderInterface* input_;
    Tessa::RowSkippingInterface* skipper_ = nullptr;  // input_, when it can skip
    Tessa::Size from_;
    Tessa::Size to_;
    std::int32_t bitsPerPixel_;
    std::vector<std::int64_t> columns_;  // source pixel index for each target column
    Tessa::DataBuffer row_;
    std::int32_t rowsRead_ = 0;  // input rows consumed
    std::int32_t rowsGiven_ = 0;  // output rows delivered
};

}  // namespace ZELThumbnail
