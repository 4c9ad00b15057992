/*
 * Resamples an image to a new height by combining whole source rows, which are read forward once
 * and kept in a ring of row buffers. The constructor runs through the contribution lists of all
 * output rows beforehand to find how many source rows must be held together. getNextRow rebuilds
 * the list of its row, has ringRow read ahead as far as needed, and passes the row pointers to the
 * subclass's combineRows. Source row r lives in slot r modulo the ring size, so a row stays
 * available until that many later rows have been read.
 */
#include "tessa/scale/y_resampler.h"

#include <algorithm>

#include "tessa/model/data_model.h"
#include "tessa/scale/combine.h"
#include "tessa/session/exceptions.h"

namespace Tessa {

namespace {

[[noreturn]] void refuse() { throw new ImageFilterException(5, "Resampler::construct"); }

// Null means that the input is read in its own model; a null input is left to the base constructor
// to refuse.
std::unique_ptr<DataModel> rgbInputModel(RowProviderInterface* input) {
  if (input && input->dataModel().colourKind() == kColourPalette) return std::make_unique<RgbModel>(32);
  return nullptr;
}

// Bitonal rows (a vertical-only change) are read as gray levels.
std::unique_ptr<DataModel> grayInputModel(RowProviderInterface* input) {
  if (input && input->dataModel().colourKind() == kColourBitonal) return std::make_unique<RgbGrayModel>();
  return nullptr;
}

}  // namespace

YResampler::YResampler(RowProviderInterface* input, int32_t targetHeight, int32_t code,
                       const DataModel* inputModel) {
  if (!input) refuse();
  if (inputModel) {
    // A failed attach leaves the input without an owner, so it is deleted before raising.
    if (!addInput(input, *inputModel)) {
      delete input;
      refuse();
    }
  } else {
    addInput(input);
  }
  RowProviderInterface* in = this->input(0);
  Size size = in->size();
  // The kernel is kept as a member because the lists are made again for each output row, unlike
  // the horizontal filters, which store theirs.
  kernel_ = createResampler(code);
  if (!kernel_ || size.height < 1 || targetHeight < 1) refuse();
  // The source height is saved before size is turned into the output size.
  sourceHeight_ = size.height;
  size.height = targetHeight;
  init(size);
  scale_ = static_cast<double>(targetHeight) / sourceHeight_;
  // The ring holds every row from the earliest one an output row needs up
  // to the furthest one read by then.
  int32_t span = 1, furthest = -1;
  // This pass reads no pixels; it costs one contribution list per output row.
  for (int32_t i = 0; i < targetHeight; ++i) {
    kernel_->contributionsAt(scale_, sourceHeight_, i, list_);
    if (list_.empty()) continue;
    int32_t low = list_[0].index, high = list_[0].index;
    for (const Contribution& c : list_) {
      low = std::min(low, c.index);
      high = std::max(high, c.index);
    }
    // furthest never falls back, since rows once read can't be unread. If one output row reads 0
    // to 5 and the next 3 to 7, the spans are 6 and 5, and the ring gets 6 buffers.
    furthest = std::max(furthest, high);
    span = std::max(span, furthest - low + 1);
  }
  // span starts at 1, so the ring is never empty and the modulo in ringRow never divides by zero.
  for (int32_t i = 0; i < span; ++i) ring_.push_back(std::make_unique<DataBuffer>(in->bytesPerRow()));
}

int32_t YResampler::rowsRemaining() const { return outputSize().height - produced_; }

// The pointer stays good until the slot is reused: in a ring of 6, reading row 7 overwrites row 1.
// Callers must not ask for a row that has already been replaced.
const uint8_t* YResampler::ringRow(int32_t index) {
  RowProviderInterface* in = input(0);
  int32_t size = static_cast<int32_t>(ring_.size());
  while (lastRead_ < index && in->rowsRemaining() > 0) {
    ++lastRead_;
    in->getNextRow(*ring_[static_cast<size_t>(lastRead_ % size)]);
  }
  // Past the input's last row, the last row read stands in.
  int32_t at = std::max(0, std::min(index, lastRead_));
  // The lower bound of 0 keeps the slot number from going negative when no row could be read.
  return ring_[static_cast<size_t>(at % size)]->data();
}

int32_t YResampler::getNextRow(DataBuffer& buffer) {
  if (produced_ >= outputSize().height) return 0;
  // The scale and source height must be the ones the constructor used, or the ring could be too
  // small for this list.
  kernel_->contributionsAt(scale_, sourceHeight_, produced_++, list_);
  int32_t furthest = -1;
  for (const Contribution& c : list_) furthest = std::max(furthest, c.index);
  // Reading up to the furthest row first turns the loop below into pure lookups, so no read
  // refills a slot while pointers are being collected.
  if (furthest >= 0) ringRow(furthest);
  // rows_ runs parallel to list_: entry k is the source row that weight k applies to.
  rows_.resize(list_.size());
  for (size_t k = 0; k < list_.size(); ++k) rows_[k] = ringRow(list_[k].index);
  combineRows(list_, rows_.data(), buffer.data());
  return 1;
}

GrayYResampler::GrayYResampler(RowProviderInterface* input, int32_t targetHeight, int32_t code)
    : YResampler(input, targetHeight, code, grayInputModel(input).get()) {}

void GrayYResampler::combineRows(const ContributionList& list, const uint8_t* const* rows, uint8_t* out) {
  int32_t n = static_cast<int32_t>(list.size());
  // The same weights serve the whole row; just the column offset into the source rows changes.
  for (int32_t x = 0; x < width(); ++x)
    out[x] = Combine::gray(
        n, [&](int32_t k) { return list[k].weight; }, [&](int32_t k) { return rows[k] + x; });
}

Data16YResampler::Data16YResampler(RowProviderInterface* input, int32_t targetHeight, int32_t code)
    : YResampler(input, targetHeight, code, nullptr) {
  // 10 used bits give a maximum of 1023, which is handed to Combine::data16 with each sample.
  int32_t bits = std::clamp(dataModel().bitsUsed(), 1, 16);
  maximum_ = (int64_t(1) << bits) - 1;
}

void Data16YResampler::combineRows(const ContributionList& list, const uint8_t* const* rows, uint8_t* out) {
  int32_t n = static_cast<int32_t>(list.size());
  // rows[k] is a byte pointer, so column x starts at 2 * x.
  for (int32_t x = 0; x < width(); ++x) {
    uint16_t v = Combine::data16(
        n, [&](int32_t k) { return list[k].weight; }, [&](int32_t k) { return rows[k] + 2 * x; },
        maximum_);
    std::memcpy(out + 2 * x, &v, 2);
  }
}

Float32YResampler::Float32YResampler(RowProviderInterface* input, int32_t targetHeight, int32_t code,
                                     std::optional<float> noData)
    : YResampler(input, targetHeight, code, nullptr), noData_(noData) {}

void Float32YResampler::combineRows(const ContributionList& list, const uint8_t* const* rows, uint8_t* out) {
  int32_t n = static_cast<int32_t>(list.size());
  for (int32_t x = 0; x < width(); ++x) {
    // The no-data value is passed on unchanged, and an empty optional means that none was given.
    float v = Combine::float32(
        n, [&](int32_t k) { return list[k].weight; }, [&](int32_t k) { return rows[k] + 4 * x; },
        noData_);
    std::memcpy(out + 4 * x, &v, 4);
  }
}

RgbYResampler::RgbYResampler(RowProviderInterface* input, int32_t targetHeight, int32_t code)
    : YResampler(input, targetHeight, code, rgbInputModel(input).get()) {
  // The model is known only after the base constructor, so this can't move into the initializer
  // list ahead of it.
  alphaRule_ = dataModel().bitsUsed() == 32;
}

void RgbYResampler::combineRows(const ContributionList& list, const uint8_t* const* rows, uint8_t* out) {
  int32_t n = static_cast<int32_t>(list.size());
  // Combine::rgba writes the 4-byte pixel straight into the output row, so no value is copied
  // afterwards as in the 16-bit and float filters.
  for (int32_t x = 0; x < width(); ++x)
    Combine::rgba(
        n, [&](int32_t k) { return list[k].weight; }, [&](int32_t k) { return rows[k] + 4 * x; },
        alphaRule_, out + 4 * x);
}

}  // namespace Tessa
