/*
 * Spreads the columns of a source row over a target width by a table that is built once and then
 * applied to row after row. The constructor chooses between two table forms: the source column of
 * an output column, or the number of times a source column is repeated. The map() methods must
 * read the table in the form that repeats() reports, since both forms are plain integers in the
 * same vector. createRowPixel picks the pixel size from the data type code.
 */
#include "tessa/scale/row_pixel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tessa/model/data_type.h"

namespace Tessa {

namespace {

int64_t roundHalfUp(double x) { return static_cast<int64_t>(std::floor(x + 0.5)); }

}  // namespace

RowPixel::RowPixel(int32_t sourceWidth, int32_t targetWidth)
    : sourceWidth_(std::max(1, sourceWidth)),
      targetWidth_(std::max(1, targetWidth)),
      repeats_(static_cast<int64_t>(targetWidth_) >= 2 * static_cast<int64_t>(sourceWidth_)) {
  if (!repeats_) {
    // Source 10 and target 4 give q = 2.5, so the output columns read source columns 0, 3, 5 and
    // 8, halves rounding up.
    double q = static_cast<double>(sourceWidth_) / targetWidth_;
    table_.resize(static_cast<size_t>(targetWidth_));
    for (int32_t i = 0; i < targetWidth_; ++i)
      table_[static_cast<size_t>(i)] =
          static_cast<int32_t>(std::min<int64_t>(roundHalfUp(q * i), sourceWidth_ - 1));
    table_[0] = 0;
  } else {
    // Counts are differences of rounded boundaries, so rounding errors don't pile up. Source 4 and
    // target 10 give boundaries 0, 3, 5, 8 and 10, hence counts 3, 2, 3 and 2.
    double p = static_cast<double>(targetWidth_) / sourceWidth_;
    table_.resize(static_cast<size_t>(sourceWidth_));
    int64_t total = 0;
    for (int32_t k = 0; k < sourceWidth_; ++k) {
      int64_t count = roundHalfUp((k + 1) * p) - roundHalfUp(k * p);
      // The counts must add up to the target width exactly.
      count = std::clamp<int64_t>(count, 0, targetWidth_ - total);
      if (k == sourceWidth_ - 1) count = targetWidth_ - total;
      table_[static_cast<size_t>(k)] = static_cast<int32_t>(count);
      total += count;
    }
  }
}

RowPixel::~RowPixel() = default;

void RowPixelOne::map(const uint8_t* source, uint8_t* output) const {
  // The highest bit of a byte is its leftmost pixel: column 10 is bit 0x20 of byte 1.
  auto bit = [source](int64_t column) { return (source[column >> 3] >> (7 - (column & 7))) & 1; };
  if (!repeats()) {
    for (int32_t i = 0; i < targetWidth(); ++i)
      if (bit(table()[static_cast<size_t>(i)])) output[i >> 3] |= static_cast<uint8_t>(0x80 >> (i & 7));
    return;
  }
  // The position also advances over 0 bits, which write nothing, so rows mapped earlier into this
  // output show through.
  int64_t out = 0;
  for (int32_t k = 0; k < sourceWidth(); ++k) {
    int32_t count = table()[static_cast<size_t>(k)];
    if (bit(k))
      for (int32_t r = 0; r < count; ++r, ++out) output[out >> 3] |= static_cast<uint8_t>(0x80 >> (out & 7));
    else
      out += count;
  }
}

template <int Bytes>
void RowPixelBytes<Bytes>::map(const uint8_t* source, uint8_t* output) const {
  if (!repeats()) {
    for (int32_t i = 0; i < targetWidth(); ++i)
      std::memcpy(output + static_cast<size_t>(i) * Bytes,
                  source + static_cast<size_t>(table()[static_cast<size_t>(i)]) * Bytes, Bytes);
    return;
  }
  uint8_t* out = output;
  for (int32_t k = 0; k < sourceWidth(); ++k) {
    const uint8_t* pixel = source + static_cast<size_t>(k) * Bytes;
    for (int32_t r = table()[static_cast<size_t>(k)]; r > 0; --r, out += Bytes) std::memcpy(out, pixel, Bytes);
  }
}

// The template body is in this source file, so other files can link just the sizes instantiated
// here.
template class RowPixelBytes<1>;
template class RowPixelBytes<2>;
template class RowPixelBytes<4>;
template class RowPixelBytes<8>;

std::unique_ptr<RowPixel> createRowPixel(int32_t dataType, int32_t sourceWidth, int32_t targetWidth) {
  switch (dataType) {
    case kDataType1Bit: return std::make_unique<RowPixelOne>(sourceWidth, targetWidth);
    case kDataType8Bit: return std::make_unique<RowPixelEight>(sourceWidth, targetWidth);
    case kDataType16Bit: return std::make_unique<RowPixelSixteen>(sourceWidth, targetWidth);
    case kDataType32Bit: return std::make_unique<RowPixelThirtyTwo>(sourceWidth, targetWidth);
    case kDataType64Bit: return std::make_unique<RowPixelSixtyFour>(sourceWidth, targetWidth);
    default: return nullptr;
  }
}

}  // namespace Tessa
