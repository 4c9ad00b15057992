#pragma once
// Horizontal resampling filters: each output row is one input row
// resampled to the target width with a kernel (resampler code 1..6).

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "tessa/rows/data_buffer.h"
#include "tessa/rows/image_filter.h"

namespace Tessa {

class XResampler : public ImageFilter {
 public:
  int32_t getNextRow(DataBuffer& buffer) override;
  int32_t rowsRemaining() const override;

 protected:
  struct Tap {
    float weight;
    int32_t index;
  };
  // Takes ownership of `input` (also when it raises), read in `inputModel`
  // when given (converted when needed); the output has `outputModel`, or
  // the input's.
  XResampler(RowProviderInterface* input, int32_t targetWidth, int32_t code,
             const DataModel* inputModel, const DataModel* outputModel);
  virtual void resampleRow(const uint8_t* in, uint8_t* out) = 0;

  std::vector<std::vector<Tap>> lists_;

 private:
  DataBuffer row_;
  int32_t produced_ = 0;
};

class GrayXResampler : public XResampler {
 public:
  GrayXResampler(RowProviderInterface* input, int32_t targetWidth, int32_t code);

 protected:
  void resampleRow(const uint8_t* in, uint8_t* out) override;
};

// Bitonal rows become gray: a black (1) bit counts 0, a white one 255.
class BitonalXResampler : public XResampler {
 public:
  BitonalXResampler(RowProviderInterface* input, int32_t targetWidth, int32_t code);
  // Bitonal colour values become the gray levels they were resampled as.
  ColorValue mapColor(const ColorValue& value) const override;

 protected:
  void resampleRow(const uint8_t* in, uint8_t* out) override;

 private:
  std::vector<uint8_t> levels_;
};

class Data16XResampler : public XResampler {
 public:
  Data16XResampler(RowProviderInterface* input, int32_t targetWidth, int32_t code);

 protected:
  void resampleRow(const uint8_t* in, uint8_t* out) override;

 private:
  int64_t maximum_;
};

class Float32XResampler : public XResampler {
 public:
  Float32XResampler(RowProviderInterface* input, int32_t targetWidth, int32_t code,
                    std::optional<float> noData = std::nullopt);

 protected:
  void resampleRow(const uint8_t* in, uint8_t* out) override;

 private:
  std::optional<float> noData_;
};

// RGB rows; palette rows are converted to 32-bit RGB first.
class RgbXResampler : public XResampler {
 public:
  RgbXResampler(RowProviderInterface* input, int32_t targetWidth, int32_t code);

 protected:
  void resampleRow(const uint8_t* in, uint8_t* out) override;

 private:
  bool alphaRule_;
};

}  // namespace Tessa
