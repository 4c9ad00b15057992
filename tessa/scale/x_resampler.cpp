/*
 * Resamples rows to a new width by weighted sums of source pixels, one input row for one output
 * row. The base constructor attaches the input, sets the output size and computes the contribution
 * lists once, as they depend on the widths and not on the row. getNextRow then fetches a row and
 * hands it to the subclass's resampleRow, which walks lists_ by output column and leaves the
 * arithmetic to Combine. Subclasses differ in pixel size, in the models they ask for and in the
 * extra rule they pass along.
 */
#include "tessa/scale/x_resampler.h"

#include <algorithm>

#include "tessa/model/data_model.h"
#include "tessa/scale/combine.h"
#include "tessa/scale/resampler.h"
#include "tessa/session/exceptions.h"

namespace Tessa {

namespace {

[[noreturn]] void refuse() { throw new ImageFilterException(5, "Resampler::construct"); }

// Palette rows are read as 32-bit RGB; other inputs as they are.
std::unique_ptr<DataModel> rgbInputModel(RowProviderInterface* input) {
  // A null input gives a null model, so it reaches the base constructor, which raises.
  if (input && input->dataModel().colourKind() == kColourPalette) return std::make_unique<RgbModel>(32);
  return nullptr;
}

}  // namespace

XResampler::XResampler(RowProviderInterface* input, int32_t targetWidth, int32_t code,
                       const DataModel* inputModel, const DataModel* outputModel) {
  if (!input) refuse();
  if (inputModel) {
    // When the input can't be attached in the wanted model, nothing owns it yet, so it is deleted
    // here.
    if (!addInput(input, *inputModel)) {
      delete input;
      refuse();
    }
  } else {
    addInput(input);
  }
  // This may be a converter rather than the constructor's argument, so the sizes and the row
  // length below are taken from it.
  RowProviderInterface* in = this->input(0);
  Size size = in->size();
  std::unique_ptr<Resampler> kernel = createResampler(code);
  // The filter already owns the input at this point, so raising needs no delete.
  if (!kernel || size.width < 1 || targetWidth < 1) refuse();
  size.width = targetWidth;
  if (outputModel)
    init(size, *outputModel);
  else
    init(size);
  row_.resize(in->bytesPerRow());
  // The scale is target over source: 100 columns widened to 300 give 3, and narrowed to 50 give
  // 0.5.
  double s = static_cast<double>(targetWidth) / in->size().width;
  std::vector<ContributionList> lists;
  kernel->computeContributions(s, in->size().width, targetWidth, lists);
  // The weights are narrowed to float for the row loops. The outer index stays the output column.
  lists_.resize(lists.size());
  for (size_t i = 0; i < lists.size(); ++i)
    for (const Contribution& c : lists[i]) lists_[i].push_back({static_cast<float>(c.weight), c.index});
}

int32_t XResampler::rowsRemaining() const { return outputSize().height - produced_; }

int32_t XResampler::getNextRow(DataBuffer& buffer) {
  if (produced_ >= outputSize().height) return 0;
  ++produced_;
  RowProviderInterface* in = input(0);
  // If the input ends early, row_ still holds the last row read and is resampled again, so the
  // promised height is delivered.
  if (in->rowsRemaining() > 0) in->getNextRow(row_);
  resampleRow(row_.data(), buffer.data());
  return 1;
}

GrayXResampler::GrayXResampler(RowProviderInterface* input, int32_t targetWidth, int32_t code)
    : XResampler(input, targetWidth, code, nullptr, nullptr) {}

void GrayXResampler::resampleRow(const uint8_t* in, uint8_t* out) {
  // There is one list per output column, so the size of lists_ is also the output width.
  for (size_t i = 0; i < lists_.size(); ++i) {
    const std::vector<Tap>& list = lists_[i];
    out[i] = Combine::gray(
        static_cast<int32_t>(list.size()), [&](int32_t k) { return list[k].weight; },
        [&](int32_t k) { return in + list[k].index; });
  }
}

BitonalXResampler::BitonalXResampler(RowProviderInterface* input, int32_t targetWidth, int32_t code)
    : XResampler(input, targetWidth, code, nullptr, std::unique_ptr<DataModel>(new RgbGrayModel()).get()) {
  // One level per source column, not per output column, since the tap indexes refer to source
  // positions.
  levels_.resize(static_cast<size_t>(this->input(0)->size().width));
}

ColorValue BitonalXResampler::mapColor(const ColorValue& value) const {
  // The base mapping runs first. A value that is still bitonal then follows the same rule as the
  // pixels: 1 becomes 0, and 0 becomes 255.
  ColorValue mapped = XResampler::mapColor(value);
  if (mapped.modelType == kModelBitonal) {
    mapped.value = (mapped.value & 1) ? 0 : 255;
    mapped.modelType = kModelGray;
  }
  return mapped;
}

void BitonalXResampler::resampleRow(const uint8_t* in, uint8_t* out) {
  // Bits are expanded once per row because neighbouring output columns can share source pixels,
  // and Combine::gray takes byte addresses.
  for (size_t x = 0; x < levels_.size(); ++x)
    levels_[x] = ((in[x >> 3] >> (7 - (x & 7))) & 1) ? 0 : 255;
  const uint8_t* levels = levels_.data();
  for (size_t i = 0; i < lists_.size(); ++i) {
    const std::vector<Tap>& list = lists_[i];
    out[i] = Combine::gray(
        static_cast<int32_t>(list.size()), [&](int32_t k) { return list[k].weight; },
        [&](int32_t k) { return levels + list[k].index; });
  }
}

Data16XResampler::Data16XResampler(RowProviderInterface* input, int32_t targetWidth, int32_t code)
    : XResampler(input, targetWidth, code, nullptr, nullptr) {
  // 12 used bits give a maximum of 4095. Clamping to 16 bits keeps the maximum within the two
  // bytes written per sample.
  int32_t bits = std::clamp(dataModel().bitsUsed(), 1, 16);
  maximum_ = (int64_t(1) << bits) - 1;
}

void Data16XResampler::resampleRow(const uint8_t* in, uint8_t* out) {
  for (size_t i = 0; i < lists_.size(); ++i) {
    const std::vector<Tap>& list = lists_[i];
    uint16_t v = Combine::data16(
        static_cast<int32_t>(list.size()), [&](int32_t k) { return list[k].weight; },
        [&](int32_t k) { return in + 2 * static_cast<size_t>(list[k].index); }, maximum_);
    std::memcpy(out + 2 * i, &v, 2);
  }
}

Float32XResampler::Float32XResampler(RowProviderInterface* input, int32_t targetWidth, int32_t code,
                                     std::optional<float> noData)
    : XResampler(input, targetWidth, code, nullptr, nullptr), noData_(noData) {}

void Float32XResampler::resampleRow(const uint8_t* in, uint8_t* out) {
  for (size_t i = 0; i < lists_.size(); ++i) {
    const std::vector<Tap>& list = lists_[i];
    float v = Combine::float32(
        static_cast<int32_t>(list.size()), [&](int32_t k) { return list[k].weight; },
        [&](int32_t k) { return in + 4 * static_cast<size_t>(list[k].index); }, noData_);
    std::memcpy(out + 4 * i, &v, 4);
  }
}

RgbXResampler::RgbXResampler(RowProviderInterface* input, int32_t targetWidth, int32_t code)
    : XResampler(input, targetWidth, code, rgbInputModel(input).get(), nullptr) {
  // This reads the filter's own model, which exists only once the base constructor has run init.
  alphaRule_ = dataModel().bitsUsed() == 32;
}

// Pixels are 4 bytes apart in both rows, whether or not the alpha rule applies.
void RgbXResampler::resampleRow(const uint8_t* in, uint8_t* out) {
  for (size_t i = 0; i < lists_.size(); ++i) {
    const std::vector<Tap>& list = lists_[i];
    Combine::rgba(
        static_cast<int32_t>(list.size()), [&](int32_t k) { return list[k].weight; },
        [&](int32_t k) { return in + 4 * static_cast<size_t>(list[k].index); }, alphaRule_, out + 4 * i);
  }
}

}  // namespace Tessa
