/*
 * Delivers the rows of one directory, converted and cut to a chosen region. Creation chains a
 * handle, its layout, a row source and a pixel converter, and gives null when the directory cannot
 * be served. Callers set the region, call start(), then alternate copyRow() and next(); start()
 * and next() decode into row_, and copyRow() merely copies from it.
 */
#include "tessa/codecs/tiff/tiff_row_iterator.h"

#include <algorithm>
#include <cstring>

#include "tessa/codecs/tiff/tiff_library.h"
#include "tessa/rows/data_buffer.h"

namespace Tessa {

TiffRowIterator* TiffRowIterator::create(const std::string& path, tdir_t directory,
                                         int64_t fileSize, std::shared_ptr<DecodeDamage> damaged) {
  std::unique_ptr<TiffHandle> handle = TiffHandle::openRead(path);
  if (!handle || !tiff().setDirectory(handle->get(), directory)) return nullptr;
  std::unique_ptr<TiffLayout> layout(new TiffLayout(TiffLayout::read(handle->get())));
  if (layout->decode == TiffLayout::kNoDecode) return nullptr;
  std::unique_ptr<TiffRowIterator> it(
      new TiffRowIterator(std::move(handle), std::move(layout), std::move(damaged)));
  it->source_ = TiffRowSource::create(it->handle_->get(), *it->layout_, fileSize);
  if (!it->source_) return nullptr;
  if (it->source_->damaged() && it->damaged_) it->damaged_->lose(0);
  it->converter_.reset(new TiffPixelConverter(*it->layout_, it->source_->rgbaRaster()));
  // Sized for the full image width, so a region chosen later fits without reallocating.
  int64_t bytes = it->converter_->outputBytes(it->layout_->width);
  if (bytes > kTiffMaxSingleAlloc) return nullptr;
  it->row_.assign(static_cast<size_t>(bytes), 0);
  return it.release();
}

// region_ reads the member layout_, not the moved-from parameter, so layout_ must stay declared
// before it.
TiffRowIterator::TiffRowIterator(std::unique_ptr<TiffHandle> handle,
                                 std::unique_ptr<TiffLayout> layout, std::shared_ptr<DecodeDamage> damaged)
    : handle_(std::move(handle)),
      layout_(std::move(layout)),
      region_(static_cast<int32_t>(layout_->height), static_cast<int32_t>(layout_->width)),
      damaged_(std::move(damaged)) {}

TiffRowIterator::~TiffRowIterator() = default;

int32_t TiffRowIterator::rowBytes() const {
  return static_cast<int32_t>(converter_->outputBytes(region_.numColumns()));
}

void TiffRowIterator::copyRow(DataBuffer& buffer) {
  size_t n = std::min<size_t>(static_cast<size_t>(rowBytes()), static_cast<size_t>(buffer.size()));
  std::memcpy(buffer.data(), row_.data(), n);
}

void TiffRowIterator::start() {
  current_ = region_.firstRow();
  decode();
}

bool TiffRowIterator::next() {
  ++current_;
  // Stepping past the last row decodes nothing, and row_ keeps the pixels it had.
  if (current_ <= region_.lastRow()) decode();
  return true;
}

void TiffRowIterator::getFirst(int32_t& row, int32_t& column) const {
  row = region_.firstRow();
  column = region_.firstColumn();
}

void TiffRowIterator::getLast(int32_t& row, int32_t& column) const {
  row = region_.lastRow();
  column = region_.lastColumn();
}

void TiffRowIterator::decode() {
  // Zeroing first covers both a failed read and columns that no segment supplies.
  std::fill(row_.begin(), row_.end(), 0);
  if (!source_->read(static_cast<uint32_t>(current_), segments_)) {
    if (damaged_) damaged_->lose(current_);
    return;
  }
  // Region columns first..last land at pixel 0 of the delivered row.
  const int64_t first = region_.firstColumn(), last = region_.lastColumn();
  // Each segment is clipped to the region. For columns 10..19 a segment holding 8..15 gives from
  // 10 and to 15: six pixels, starting at segment pixel 2, go to row pixel 0. The next segment,
  // 16..23, adds four at row pixel 6.
  for (const auto& s : segments_) {
    int64_t from = std::max<int64_t>(first, s.first);
    int64_t to = std::min<int64_t>(last, int64_t(s.first) + s.count - 1);
    if (from > to) continue;
    converter_->convert(s.data, from - s.first, to - from + 1, row_.data(), from - first);
  }
}

}  // namespace Tessa
