/*
 * Reads bitmap pixels straight from the file one row at a time, cuts them to a column range and
 * converts them to the layout the caller receives. The base class does the file work: start sizes
 * two buffers from the region and loads the first row, next loads the following one, and copyRow
 * hands out the converted row. A subclass supplies deliveredBytes, which sizes the output row, and
 * convert, which fills it. The region must be set before start, because the buffers keep the size
 * they get there.
 */
#include "tessa/codecs/bmp/bmp_row_iterators.h"

#include <algorithm>
#include <cstring>

#include "tessa/rows/data_buffer.h"

using namespace Tessa;

BmpRowIteratorUC::BmpRowIteratorUC(std::shared_ptr<const ImageFileReader> file, const BmpHeader& header)
    : file_(std::move(file)),
      bitCount_(header.bitCount),
      height_(header.height),
      stride_(header.stride),
      pixelOffset_(header.pixelOffset),
      topDown_(header.topDown),
      region_(header.height, header.width) {}

int32_t BmpRowIteratorUC::rowBytes() const {
  return static_cast<int32_t>(deliveredBytes(region_.numColumns()));
}

void BmpRowIteratorUC::copyRow(DataBuffer& buffer) {
  // The clamp to 0 keeps a negative size from becoming a huge size_t. Before start and after
  // finish row_ is empty, and the buffer is left untouched.
  const size_t n = std::min(row_.size(), static_cast<size_t>(std::max(buffer.size(), 0)));
  if (n > 0) std::memcpy(buffer.data(), row_.data(), n);
}

bool BmpRowIteratorUC::next() {
  // The last row is inclusive. Once there, nothing moves and the result is still true, so callers
  // count rows with numRows instead of waiting for false.
  if (currentRow_ < region_.lastRow()) {
    ++currentRow_;
    readCurrentRow();
  }
  return true;
}

void BmpRowIteratorUC::start() {
  const int32_t columns = region_.numColumns();
  const int64_t firstBit = int64_t(region_.firstColumn()) * bitCount_;
  const int64_t endBit = (int64_t(region_.firstColumn()) + columns) * bitCount_;
  // Counts the bytes the range touches, since it may begin and end inside a byte. With 1 bit,
  // first column 5 and 10 columns, the bits run from 5 up to 15, giving (15 + 7) / 8 - 5 / 8 = 2
  // bytes.
  stored_.assign(static_cast<size_t>((endBit + 7) / 8 - firstBit / 8), 0);
  row_.assign(static_cast<size_t>(deliveredBytes(columns)), 0);
  currentRow_ = region_.firstRow();
  if (region_.numRows() > 0 && columns > 0) readCurrentRow();
}

void BmpRowIteratorUC::finish() {
  stored_.clear();
  stored_.shrink_to_fit();
  row_.clear();
  row_.shrink_to_fit();
}

void BmpRowIteratorUC::getFirst(int32_t& row, int32_t& column) const {
  row = region_.firstRow();
  column = region_.firstColumn();
}

void BmpRowIteratorUC::getLast(int32_t& row, int32_t& column) const {
  row = region_.lastRow();
  column = region_.lastColumn();
}

void BmpRowIteratorUC::readCurrentRow() {
  // Stored rows run bottom-up unless the height was negative. The header
  // check bounded pixel offset + height x stride, so this cannot overflow.
  const int64_t storedRow = topDown_ ? currentRow_ : int64_t(height_) - 1 - currentRow_;
  // The division rounds down to the byte that holds the first pixel, and convert skips the pixels
  // before it. Column 5 at 4 bits is bit 20, so reading starts at byte 2 and one pixel is skipped.
  const int64_t offset =
      pixelOffset_ + storedRow * stride_ + int64_t(region_.firstColumn()) * bitCount_ / 8;
  // A short file leaves the rest of the row zero (black).
  const int64_t got = readAvailable(*file_, offset, stored_.data(), static_cast<int64_t>(stored_.size()));
  if (got < static_cast<int64_t>(stored_.size()) && damage_) damage_->lose(storedRow);
  convert(stored_.data(), region_.firstColumn(), region_.numColumns(), row_.data());
}

// 1 bit

BmpRowIterator_1_1::BmpRowIterator_1_1(std::shared_ptr<const ImageFileReader> file,
                                       const BmpHeader& header, bool invertBits)
    : BmpRowIteratorUC(std::move(file), header), invertBits_(invertBits) {}

int64_t BmpRowIterator_1_1::deliveredBytes(int32_t columns) const { return (int64_t(columns) + 7) / 8; }

void BmpRowIterator_1_1::convert(const uint8_t* stored, int32_t firstColumn, int32_t count,
                                 uint8_t* out) const {
  const int64_t bytes = deliveredBytes(count);
  const int64_t storedBytes = (int64_t(firstColumn % 8) + count + 7) / 8;
  const int shift = firstColumn % 8;
  for (int64_t k = 0; k < bytes; ++k) {
    uint8_t v = stored[k];
    if (shift != 0) {
      // With first column 3, an output byte joins the low 5 bits of one stored byte and the high 3
      // of the next. The last one may have no successor, and 0 stands in so that nothing past the
      // buffer is read.
      const uint8_t following = k + 1 < storedBytes ? stored[k + 1] : 0;
      v = static_cast<uint8_t>((v << shift) | (following >> (8 - shift)));
    }
    out[k] = invertBits_ ? static_cast<uint8_t>(~v) : v;
  }
  // Clears the unused low bits, and does so after the inversion, which could set them again. For
  // 10 columns the last byte keeps its top 2 bits, mask 0xC0.
  if (count % 8 != 0) out[bytes - 1] &= static_cast<uint8_t>(0xFF << (8 - count % 8));
}

// 2 and 4 bits

BmpRowIterator_4_8::BmpRowIterator_4_8(std::shared_ptr<const ImageFileReader> file,
                                       const BmpHeader& header, bool gray)
    : BmpRowIteratorUC(std::move(file), header), bits_(header.bitCount) {
  const int32_t maximum = (1 << bits_) - 1;
  for (int32_t v = 0; v < 16; ++v)
    expansion_[v] = static_cast<uint8_t>(gray ? (v & maximum) * 255 / maximum : v & maximum);
}

int64_t BmpRowIterator_4_8::deliveredBytes(int32_t columns) const { return columns; }

void BmpRowIterator_4_8::convert(const uint8_t* stored, int32_t firstColumn, int32_t count,
                                 uint8_t* out) const {
  const int32_t perByte = 8 / bits_;
  const int32_t mask = (1 << bits_) - 1;
  const int32_t first = firstColumn % perByte;  // pixels of the first byte before the range
  for (int32_t i = 0; i < count; ++i) {
    const int32_t p = first + i;
    // The first pixel sits in the high bits. At 2 bits, p = 5 is in byte 1 and is shifted down by
    // 8 - 2 x 2 = 4.
    const int32_t value = (stored[p / perByte] >> (8 - bits_ * (p % perByte + 1))) & mask;
    out[i] = expansion_[value];
  }
}

// 8 bits

BmpRowIterator_8_8::BmpRowIterator_8_8(std::shared_ptr<const ImageFileReader> file, const BmpHeader& header)
    : BmpRowIteratorUC(std::move(file), header) {}

int64_t BmpRowIterator_8_8::deliveredBytes(int32_t columns) const { return columns; }

void BmpRowIterator_8_8::convert(const uint8_t* stored, int32_t, int32_t count, uint8_t* out) const {
  std::memcpy(out, stored, static_cast<size_t>(count));
}

// 16 bits

BmpRowIterator_bf16_32::BmpRowIterator_bf16_32(std::shared_ptr<const ImageFileReader> file,
                                               const BmpHeader& header, const uint32_t masks[3])
    : BmpRowIteratorUC(std::move(file), header) {
  for (int c = 0; c < 3; ++c) {
    Channel& channel = channels_[c];
    channel.mask = masks[c];
    if (channel.mask == 0) continue;  // gives 0, and no shift is searched for
    channel.shift = __builtin_ctz(channel.mask);
    channel.maximum = channel.mask >> channel.shift;
  }
}

int64_t BmpRowIterator_bf16_32::deliveredBytes(int32_t columns) const { return 4 * int64_t(columns); }

void BmpRowIterator_bf16_32::convert(const uint8_t* stored, int32_t, int32_t count, uint8_t* out) const {
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t pixel = le16(stored + 2 * i);
    for (int c = 0; c < 3; ++c) {
      const Channel& channel = channels_[c];
      uint8_t v = 0;
      if (channel.maximum != 0) {
        const uint64_t raw = (pixel & channel.mask) >> channel.shift;
        // Adding half the maximum rounds to nearest, and a full field gives exactly 255. For mask
        // 0x07E0 the shift is 5 and the maximum 63, so raw 32 becomes (8160 + 31) / 63 = 130.
        v = static_cast<uint8_t>((raw * 255 + channel.maximum / 2) / channel.maximum);
      }
      out[4 * i + c] = v;
    }
    out[4 * i + 3] = 255;
  }
}

// 24 bits

BmpRowIterator_24_32::BmpRowIterator_24_32(std::shared_ptr<const ImageFileReader> file,
                                           const BmpHeader& header)
    : BmpRowIteratorUC(std::move(file), header) {}

int64_t BmpRowIterator_24_32::deliveredBytes(int32_t columns) const { return 4 * int64_t(columns); }

void BmpRowIterator_24_32::convert(const uint8_t* stored, int32_t, int32_t count, uint8_t* out) const {
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* p = stored + 3 * i;
    // Stored order is blue, green, red; the output is red first, with a constant 255 as the fourth
    // byte.
    out[4 * i] = p[2];
    out[4 * i + 1] = p[1];
    out[4 * i + 2] = p[0];
    out[4 * i + 3] = 255;
  }
}

// 32 bits: the fourth byte carries nothing.

BmpRowIterator_32_32::BmpRowIterator_32_32(std::shared_ptr<const ImageFileReader> file,
                                           const BmpHeader& header)
    : BmpRowIteratorUC(std::move(file), header) {}

int64_t BmpRowIterator_32_32::deliveredBytes(int32_t columns) const { return 4 * int64_t(columns); }

void BmpRowIterator_32_32::convert(const uint8_t* stored, int32_t, int32_t count, uint8_t* out) const {
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* p = stored + 4 * i;
    out[4 * i] = p[2];
    out[4 * i + 1] = p[1];
    out[4 * i + 2] = p[0];
    // Written as a constant, so whatever the stored fourth byte holds does not reach the caller.
    out[4 * i + 3] = 255;
  }
}
