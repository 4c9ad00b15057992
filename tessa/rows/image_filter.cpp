/*
 * Connects providers to a filter and answers size, model and row span questions for it. Inputs
 * pass through a converter when their model differs from the wanted one, and the filter then owns
 * the whole chain. Init fixes the output size and model once; the queries for size, model and row
 * bytes raise until it has run. Row spans are taken from the input only when there is exactly one
 * and its size equals the output's.
 */
#include "tessa/rows/image_filter.h"

#include <memory>

#include "tessa/model/data_model.h"
#include "tessa/session/exceptions.h"

namespace Tessa {

namespace {

// Throws a pointer, so handlers must catch a pointer type.
[[noreturn]] void raise(int32_t code, const char* text) { throw new ImageFilterException(code, text); }

}  // namespace

ImageFilter::ImageFilter() = default;

ImageFilter::~ImageFilter() {
  for (int32_t i = 0; i < count_; ++i) delete inputs_[i];
  // The first five slots live inside the object and must not be passed to delete[].
  if (inputs_ != inlineInputs_) delete[] inputs_;
  delete outputModel_;
}

void ImageFilter::append(RowProviderInterface* provider) {
  if (count_ == capacity_) {
    // Grows by five, 5 to 10 to 15. The members change only after the allocation has succeeded.
    int32_t grown = capacity_ + kInlineInputs;
    auto** fresh = new RowProviderInterface*[static_cast<size_t>(grown)]();
    for (int32_t i = 0; i < count_; ++i) fresh[i] = inputs_[i];
    if (inputs_ != inlineInputs_) delete[] inputs_;
    inputs_ = fresh;
    capacity_ = grown;
  }
  inputs_[count_++] = provider;
}

bool ImageFilter::addInput(RowProviderInterface* provider) {
  if (outputModel_) return addInput(provider, *outputModel_);
  if (!provider) return false;
  append(provider);
  return true;
}

bool ImageFilter::addInput(RowProviderInterface* provider, const DataModel& model) {
  if (!provider) return false;
  const DataModel& from = provider->dataModel();
  RowProviderInterface* connected = provider;
  if (model.notEquals(from)) {
    const ColorModelInterface* source = colorModelOf(from);
    const ColorModelInterface* target = colorModelOf(model);
    if (!source || !target) return false;
    // The source's own conversion wins; the target is asked only when the source declines. The
    // returned provider may be the original one, as for RGB models that differ only in bits used.
    if (source->canConvertTo(model))
      connected = source->createConverterTo(model, provider);
    else if (target->canConvertFrom(from))
      connected = target->createConverterFrom(from, provider);
    else
      return false;
  }
  // The slot array grows before the converted provider is stored, so a
  // failed allocation here must not lose it.
  std::unique_ptr<RowProviderInterface> guard(connected);
  append(connected);
  guard.release();
  return true;
}

void ImageFilter::init(const Size& size) {
  if (outputModel_) raise(4, ExceptionText::kInitAlreadyCalled);
  // Taking the model from an input needs exactly one. The overload with a model has no such need
  // and may run before inputs are added, which then convert to that model.
  if (count_ > 1) raise(3, ExceptionText::kTooManyInputs);
  if (count_ == 0) raise(1, ExceptionText::kNoValidInputs);
  // Cloned because the filter deletes its output model, while the input keeps its own.
  outputModel_ = inputs_[0]->dataModel().clone();
  size_ = size;
}

void ImageFilter::init(const Size& size, const DataModel& model) {
  if (outputModel_) raise(4, ExceptionText::kInitAlreadyCalled);
  outputModel_ = model.clone();
  size_ = size;
}

RowProviderInterface* ImageFilter::input(int32_t index) const {
  if (count_ == 0) raise(1, ExceptionText::kNoValidInputs);
  if (index < 0 || index >= count_) return nullptr;
  return inputs_[index];
}

void ImageFilter::getSize(Size& out) const {
  if (!outputModel_) raise(0, ExceptionText::kInitNotCalled);
  out = size_;
}

const DataModel& ImageFilter::dataModel() const {
  if (!outputModel_) raise(0, ExceptionText::kInitNotCalled);
  return *outputModel_;
}

bool ImageFilter::singleInputOfOutputSize() const {
  return count_ == 1 && inputs_[0]->size() == size_;
}

bool ImageFilter::hasRowSpans() const {
  return singleInputOfOutputSize() ? inputs_[0]->hasRowSpans() : false;
}

bool ImageFilter::nextRowSpan(int32_t& first, int32_t& count) {
  if (singleInputOfOutputSize()) return inputs_[0]->nextRowSpan(first, count);
  // No position is kept: each call reports the full width, matching the count of 1 from
  // numRowSpans.
  first = 0;
  count = size_.width;
  return true;
}

void ImageFilter::resetRowSpans() {
  if (count_ == 1) inputs_[0]->resetRowSpans();
}

int32_t ImageFilter::numRowSpans() const {
  return singleInputOfOutputSize() ? inputs_[0]->numRowSpans() : 1;
}

int32_t ImageFilter::bytesPerRow() const {
  if (!outputModel_) raise(0, ExceptionText::kInitNotCalled);
  return outputModel_->rowBytes(size_.width);
}

bool ImageFilter::isValid() const {
  if (count_ == 0 || !outputModel_) return false;
  for (int32_t i = 0; i < count_; ++i)
    if (!inputs_[i]->isValid()) return false;
  return true;
}

ColorValue ImageFilter::mapColor(const ColorValue& value) const {
  // Recurses along the chain until a filter has no filter among its inputs, where the value comes
  // back unchanged.
  for (int32_t i = 0; i < count_; ++i)
    if (auto* filter = dynamic_cast<const ImageFilter*>(inputs_[i])) return filter->mapColor(value);
  return value;
}

}  // namespace Tessa
