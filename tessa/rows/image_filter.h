#pragma once

#include "tessa/tessa_export.h"

// The base of row providers that read from other providers and transform
// their rows. A filter is built in three steps: construct, connect inputs
// (addInput), init. It owns its inputs and deletes them with itself.

#include <cstdint>

#include "tessa/model/color_value.h"
#include "tessa/rows/row_provider.h"

namespace Tessa {

class DataModel;

class TESSA_EXPORT ImageFilter : public RowProviderInterface {
 public:
  ImageFilter();
  ImageFilter(const ImageFilter&) = delete;
  ImageFilter& operator=(const ImageFilter&) = delete;
  ~ImageFilter() override;

  // Derived filters implement getNextRow and rowsRemaining.
  void getSize(Size& out) const override;
  const DataModel& dataModel() const override;
  bool hasRowSpans() const override;
  bool nextRowSpan(int32_t& first, int32_t& count) override;
  void resetRowSpans() override;
  int32_t numRowSpans() const override;
  int32_t bytesPerRow() const override;
  bool isValid() const override;
  // Forwards to the first input that is a filter; converters then apply
  // their own mapping.
  virtual ColorValue mapColor(const ColorValue& value) const;

  int32_t numInputs() const { return count_; }
  // Raises code 1 "No valid inputs" without inputs; null past the last.
  RowProviderInterface* input(int32_t index) const;

 protected:
  // Takes ownership of a non-null provider; with the output model already
  // set, behaves as addInput(provider, outputModel).
  bool addInput(RowProviderInterface* provider);
  // Connects `provider`, through a converter when its model differs from
  // `model`. Answers false and takes nothing when neither model converts.
  // Ownership passes when the answer is true, or when the converter's
  // construction raises (the provider is then already deleted).
  bool addInput(RowProviderInterface* provider, const DataModel& model);
  // Output size = `size`, output model = the single input's model.
  void init(const Size& size);
  void init(const Size& size, const DataModel& model);

  bool isInitialised() const { return outputModel_ != nullptr; }
  const Size& outputSize() const { return size_; }

 private:
  void append(RowProviderInterface* provider);
  bool singleInputOfOutputSize() const;

  static constexpr int32_t kInlineInputs = 5;
  RowProviderInterface* inlineInputs_[kInlineInputs] = {};
  RowProviderInterface** inputs_ = inlineInputs_;
  int32_t count_ = 0;
  int32_t capacity_ = kInlineInputs;
  DataModel* outputModel_ = nullptr;
  Size size_;
};

}  // namespace Tessa
