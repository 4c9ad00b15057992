/*
 * Hands out an image's rows in order from a codec iterator that stands on the next undelivered
 * row. Construction fixes the size, the bytes per row and the count of rows left. Reading and
 * skipping both test that count first and then share one step that lowers it and moves the
 * iterator. Once it reaches zero, reads return 0 and skips do nothing.
 */
#include "tessa/descriptor/read_row_provider.h"

#include <algorithm>
#include <cstring>

#include "tessa/codec/read_interfaces.h"
#include "tessa/codec/row_taking.h"
#include "tessa/model/data_model.h"
#include "tessa/session/exceptions.h"

namespace Tessa {

ReadRowProviderImp::ReadRowProviderImp(RowIteratorInterface* iterator, const DataModel& model)
    : iterator_(iterator) {
  if (!iterator_) throw new ImageConstructionException(kBadImageSize, ExceptionText::kImageConstruct);
  width_ = iterator_->numColumns();
  height_ = iterator_->numRows();
  if (width_ < 1 || height_ < 1)
    throw new ImageConstructionException(kBadImageSize, ExceptionText::kImageConstruct);
  bytesPerRow_ = model.rowBytes(width_);
  // If anything in this constructor throws, the destructor does not run; the unique_ptr member
  // then deletes the iterator without a call to finish().
  model_.reset(model.clone());
  iterator_->start();
  started_ = true;
  remaining_ = height_;
}

ReadRowProviderImp::~ReadRowProviderImp() {
  if (!iterator_ || !started_) return;
  // A codec that raises while finishing must not take the destructor with
  // it; its report is dropped.
  try {
    iterator_->finish();
  } catch (TESSAException* e) {
    delete e;
  }
}

int32_t ReadRowProviderImp::getNextRow(DataBuffer& buffer) {
  if (remaining_ <= 0 || !iterator_) return 0;
  if (buffer.size() < bytesPerRow_ || !buffer.data())
    throw new ImageFilterException(5, "Row buffer too small");
  int32_t codecBytes = iterator_->rowBytes();
  if (codecBytes <= buffer.size()) {
    // Each row is read once here, so a decoder may write it in place.
    if (auto* taking = dynamic_cast<RowTakingInterface*>(iterator_.get()))
      taking->takeRow(buffer);
    else
      iterator_->copyRow(buffer);
  } else {
    // The codec's row is wider than the aligned row: copy what fits.
    if (scratch_.size() < codecBytes) scratch_.resize(codecBytes);
    iterator_->copyRow(scratch_);
    // With a 12-byte buffer and 16-byte codec rows, scratch_ receives all 16 bytes and the first
    // 12 go to the caller. This branch implies scratch_ is longer than the copied length.
    std::memcpy(buffer.data(), scratch_.data(), static_cast<size_t>(buffer.size()));
  }
  advance();
  return 1;
}

void ReadRowProviderImp::skipNextRow() {
  if (remaining_ <= 0 || !iterator_) return;
  advance();
}

void ReadRowProviderImp::advance() {
  --remaining_;
  // For a height of 3, next() runs twice, because start() has already supplied the first row.
  if (remaining_ > 0) iterator_->next();
}

int32_t ReadRowProviderImp::rowsRemaining() const { return remaining_; }

void ReadRowProviderImp::getSize(Size& out) const {
  out.width = width_;
  out.height = height_;
}

const DataModel& ReadRowProviderImp::dataModel() const { return *model_; }
bool ReadRowProviderImp::hasRowSpans() const { return false; }

// Reports the full width and true on every call, so a loop waiting for false would not end;
// numRowSpans() gives the count.
bool ReadRowProviderImp::nextRowSpan(int32_t& first, int32_t& count) {
  first = 0;
  count = width_;
  return true;
}

void ReadRowProviderImp::resetRowSpans() {}
int32_t ReadRowProviderImp::numRowSpans() const { return 1; }
int32_t ReadRowProviderImp::bytesPerRow() const { return bytesPerRow_; }
bool ReadRowProviderImp::isValid() const { return iterator_ != nullptr; }

}  // namespace Tessa
