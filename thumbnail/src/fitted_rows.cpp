/*
 * Shrinks a stream of rows by nearest pixel, holding one input row at a time. The constructor
 * works out the source column for each target column; getNextRow then consumes input up to the row
 * it wants, copies the chosen pixels and, after the last output row, drains the input. rowsRead_
 * and rowsGiven_ keep the two sides in step, and both only move forward.
 */
#include "fitted_rows.h"

#include "tessa/model/data_model.h"

#include <algorithm>
#include <cstring>

namespace ZELThumbnail {

namespace {

// The source cell under the centre of target cell i, as the nearest-pixel
// stretch picks it. i < 2^31 and length < 2^31: the product fits 64 bits.
std::int64_t nearestSource(std::int64_t i, std::int64_t sourceLength, std::int64_t targetLength) {
    // For 10 cells shrunk to 4, targets 0 to 3 take sources 10/8 = 1, 30/8 = 3, 50/8 = 6 and 70/8
    // = 8. The result stays below sourceLength while i is below targetLength.
    return std::int64_t(std::uint64_t(2 * i + 1) * std::uint64_t(sourceLength) / (2 * std::uint64_t(targetLength)));
}

}  // namespace

FittedRows::FittedRows(Tessa::RowProviderInterface* input, const Tessa::Size& fitted)
    : input_(nullptr), to_(fitted), bitsPerPixel_(0) {
    addInput(input);
    // A borrowed pointer: the base class holds the input from addInput on.
    input_ = this->input(0);
    from_ = input_->size();
    init(fitted);
    bitsPerPixel_ = input_->dataModel().bitsPerPixel();
    columns_.resize(std::size_t(std::max(to_.width, 0)));
    for (std::int32_t x = 0; x < to_.width; ++x)
        columns_[std::size_t(x)] = nearestSource(x, from_.width, to_.width);
    row_.resize(input_->bytesPerRow());
    skipper_ = dynamic_cast<Tessa::RowSkippingInterface*>(input_);
}

FittedRows::~FittedRows() = default;

bool FittedRows::CanFitRows(const Tessa::RowProviderInterface& input) {
    const std::int32_t bits = input.dataModel().bitsPerPixel();
    // Depths such as 2 or 4 bits are refused because getNextRow copies either single bits or whole
    // bytes.
    return !input.hasRowSpans() && (bits == 1 || (bits > 0 && bits % 8 == 0));
}

void FittedRows::readInputRow(bool keep) {
    // Without a skipper an unwanted row is read into row_ too, overwriting what was there.
    if (!keep && skipper_)
        skipper_->skipNextRow();
    else
        input_->getNextRow(row_);
    ++rowsRead_;
}

std::int32_t FittedRows::getNextRow(Tessa::DataBuffer& buffer) {
    if (rowsGiven_ >= to_.height)
        return 0;
    const std::int64_t wanted = nearestSource(rowsGiven_, from_.height, to_.height);
    // The wanted row is read last, so row_ ends up holding it. As the target is no taller than the
    // source, each call wants a later row than the one before.
    while (rowsRead_ <= wanted && rowsRead_ < from_.height && input_->rowsRemaining() > 0)
        readInputRow(rowsRead_ == wanted);
    ++rowsGiven_;

    const std::uint8_t* from = row_.data();
    std::uint8_t* to = buffer.data();
    const std::int64_t inBytes = row_.size();
    const std::int64_t outBytes = buffer.size();
    if (bitsPerPixel_ == 1) {
        // Cleared first because the loop below only sets bits.
        std::fill(to, to + std::min<std::int64_t>(outBytes, (std::int64_t(to_.width) + 7) / 8), std::uint8_t(0));
        for (std::int32_t x = 0; x < to_.width && x / 8 < outBytes; ++x) {
            const std::int64_t sx = columns_[std::size_t(x)];
            // The leftmost pixel is the highest bit: source pixel 10 is bit 0x20 of byte 1.
            if (sx / 8 < inBytes && (from[sx / 8] & (0x80u >> (sx % 8))))
                to[x / 8] |= std::uint8_t(0x80u >> (x % 8));
        }
    } else {
        const std::int64_t pixelBytes = bitsPerPixel_ / 8;
        for (std::int32_t x = 0; x < to_.width; ++x) {
            const std::int64_t source = columns_[std::size_t(x)] * pixelBytes;
            const std::int64_t target = std::int64_t(x) * pixelBytes;
            // Never past either buffer, however wide the input claims to be.
            if (source + pixelBytes > inBytes || target + pixelBytes > outBytes)
                break;
            if (pixelBytes == 4)
                std::memcpy(to + target, from + source, 4);
            else
                std::memcpy(to + target, from + source, std::size_t(pixelBytes));
        }
    }

    // The rows after the last one sampled are still read: a damaged end
    // fails here as it fails a full decode.
    if (rowsGiven_ == to_.height) {
        // Must follow the copy above, since these reads may overwrite row_.
        while (rowsRead_ < from_.height && input_->rowsRemaining() > 0)
            readInputRow(false);
    }
    return to_.width;
}

std::int32_t FittedRows::rowsRemaining() const { return to_.height - rowsGiven_; }

}  // namespace ZELThumbnail
