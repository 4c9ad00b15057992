#pragma once
// The common engine of the colour converters: one input, an output model
// fixed at construction, lookup tables from source values to output
// values, and one row buffer of the input's row size.

#include <cstdint>
#include <memory>

#include "tessa/model/color_value.h"
#include "tessa/rows/data_buffer.h"
#include "tessa/rows/image_filter.h"

namespace Tessa {

class DataModel;

class ColourConverter : public ImageFilter {
 public:
  ~ColourConverter() override;
  int32_t getNextRow(DataBuffer& buffer) override;
  int32_t rowsRemaining() const override;
  ColorValue mapColor(const ColorValue& value) const override;

 protected:
  // Takes ownership of `input` at once (it is deleted with the filter even
  // when a derived constructor raises). Raises ImageFilterException code 1
  // when the input is null or its colour kind is not `sourceKind`.
  ColourConverter(RowProviderInterface* input, int32_t sourceKind);

  // Called by the derived constructor once its tables are filled.
  void finish(int32_t targetKind, const DataModel& outputModel);

  const DataModel& sourceModel() const;

  // Source value (palette index, gray level or bit) -> output colour, for
  // RGB targets.
  Rgba rgbTable_[256];
  // Source value -> output byte (gray level, palette index or bit), for
  // byte and bit targets.
  uint8_t byteTable_[256];
  // Rows pass unchanged (same layout, new meaning).
  bool passThrough_ = false;

 private:
  void convert(const uint8_t* src, uint8_t* dst) const;

  int32_t sourceKind_;
  int32_t targetKind_ = 0;
  int32_t width_ = 0;
  int32_t remaining_ = 0;
  DataBuffer row_;
};

}  // namespace Tessa
