/*
 * Feeds codec writers one row at a time, from a row provider or a platform bitmap. Both iterators
 * hold a current row: start() loads the first, copyRow() copies it out and next() loads the
 * following one, so start() has to come before the first copyRow().
 */
#include "image_rows.h"

#include <algorithm>
#include <cstring>

#include "image_session.h"
#include "tessa/session/exceptions.h"

namespace zeltool {

ProviderRowIterator::ProviderRowIterator(std::unique_ptr<Tessa::RowProviderInterface> provider)
    : provider_(std::move(provider)) {
    provider_->getSize(size_);
    row_.resize(provider_->bytesPerRow());
}

int32_t ProviderRowIterator::rowBytes() const { return row_.size(); }

void ProviderRowIterator::fetch() {
    if (failedAfter_ < 0 && provider_->rowsRemaining() > 0) {
        try {
            provider_->getNextRow(row_);
        } catch (Tessa::TESSAException* e) {
            // fetched_ has not counted this row yet: a failure on the fourth row records 3.
            failedAfter_ = fetched_;
            failure_ = TakeMessage(e);
        }
    }
    if (failedAfter_ >= 0)
        std::memset(row_.data(), 0, static_cast<size_t>(row_.size()));
    ++fetched_;
    if (progress_)
        progress_(fetched_, size_.height);
}

// Resets the count but does not rewind the provider, so the rows can be gone through once.
void ProviderRowIterator::start() {
    fetched_ = 0;
    fetch();
}

void ProviderRowIterator::copyRow(Tessa::DataBuffer& buffer) {
    std::memcpy(buffer.data(), row_.data(), static_cast<size_t>(std::min(buffer.size(), row_.size())));
}

// Past the last row nothing is fetched and the answer is still true; callers have to count by
// numRows().
bool ProviderRowIterator::next() {
    if (fetched_ < size_.height)
        fetch();
    return true;
}

BitmapRowIterator::BitmapRowIterator(const zelplatform::Bitmap& bitmap) : bitmap_(bitmap) {
    const zelplatform::BitmapFormat format = zelplatform::getBitmapFormat(bitmap);
    width_ = format.width;
    height_ = format.height;
    colours_.reset(new zelplatform::Colour[static_cast<size_t>(std::max(width_, 1))]());
}

// A row that cannot be read comes out white.
void BitmapRowIterator::load() {
    if (row_ < height_ && !zelplatform::readBitmapRow(bitmap_, row_, colours_.get()))
        std::fill(colours_.get(), colours_.get() + width_, zelplatform::kWhite);
}

void BitmapRowIterator::start() {
    row_ = 0;
    load();
}

void BitmapRowIterator::copyRow(Tessa::DataBuffer& buffer) {
    // Four bytes a pixel; a short buffer cuts the row.
    const int32_t pixels = std::min(width_, buffer.size() / 4);
    uint8_t* out = buffer.data();
    for (int32_t x = 0; x < pixels; ++x) {
        const zelplatform::Colour c = colours_[static_cast<size_t>(x)];
        out[4 * x] = zelplatform::redOf(c);
        out[4 * x + 1] = zelplatform::greenOf(c);
        out[4 * x + 2] = zelplatform::blueOf(c);
        out[4 * x + 3] = 255;
    }
}

bool BitmapRowIterator::next() {
    ++row_;
    load();
    return true;
}

}  // namespace zeltool
