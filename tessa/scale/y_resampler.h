#pragma once
// Vertical resampling filters: a ring of input rows, read ahead as the
// output rows advance, combined column by column.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "tessa/rows/data_buffer.h"
#include "tessa/rows/image_filter.h"
#include "tessa/scale/resampler.h"

namespace Tessa {

class YResampler : public ImageFilter {
 public:
  int32_t getNextRow(DataBuffer& buffer) override;
  int32_t rowsRemaining() const override;

 protected:
  // Takes ownership of `input` (also when it raises), read in `inputModel`
  // when given.
  YResampler(RowProviderInterface* input, int32_t targetHeight, int32_t code,
             const DataModel* inputModel);
  // Combines the listed rows (one pointer per entry of `list`).
  virtual void combineRows(const ContributionList& list, const uint8_t* const* rows, uint8_t* out) = 0;

  int32_t width() const { return outputSize().width; }

 private:
  const uint8_t* ringRow(int32_t index);

  std::unique_ptr<Resampler> kernel_;
  double scale_ = 1;
  int32_t sourceHeight_ = 0;
  std::vector<std::unique_ptr<DataBuffer>> ring_;
  int32_t lastRead_ = -1;
  int32_t produced_ = 0;
  ContributionList list_;
  std::vector<const uint8_t*> rows_;
};

class GrayYResampler : public YResampler {
 public:
  GrayYResampler(RowProviderInterface* input, int32_t targetHeight, int32_t code);

 protected:
  void combineRows(const ContributionList& list, const uint8_t* const* rows, uint8_t* out) override;
};

class Data16YResampler : public YResampler {
 public:
  Data16YResampler(RowProviderInterface* input, int32_t targetHeight, int32_t code);

 protected:
  void combineRows(const ContributionList& list, const uint8_t* const* rows, uint8_t* out) override;

 private:
  int64_t maximum_;
};

class Float32YResampler : public YResampler {
 public:
  Float32YResampler(RowProviderInterface* input, int32_t targetHeight, int32_t code,
                    std::optional<float> noData = std::nullopt);

 protected:
  void combineRows(const ContributionList& list, const uint8_t* const* rows, uint8_t* out) override;

 private:
  std::optional<float> noData_;
};

class RgbYResampler : public YResampler {
 public:
  RgbYResampler(RowProviderInterface* input, int32_t targetHeight, int32_t code);

 protected:
  void combineRows(const ContributionList& list, const uint8_t* const* rows, uint8_t* out) override;

 private:
  bool alphaRule_;
};

}  // namespace Tessa
