#pragma once
// Nearest-neighbour scaling. Reducing a bitonal image strongly, it ORs
// some of the skipped rows into each output row so that thin lines stay.

#include <cstdint>
#include <memory>

#include "tessa/rows/data_buffer.h"
#include "tessa/rows/image_filter.h"
#include "tessa/scale/row_pixel.h"

namespace Tessa {

class Scale : public ImageFilter {
 public:
  // Takes ownership of `input` (also when construction raises). The
  // target width and height are at least 1.
  Scale(RowProviderInterface* input, const Size& target);

  int32_t getNextRow(DataBuffer& buffer) override;
  int32_t rowsRemaining() const override;

  bool mergesRows() const { return merge_; }
  int32_t mergeLimit() const { return mergeLimit_; }

 private:
  // Reads rows up to and including `row` into the row buffer; rows before
  // it are skipped. False when the input ran out first.
  bool readThrough(int32_t row);
  void passRow();
  void mapInto(uint8_t* out);

  RowProviderInterface* in_ = nullptr;
  Size source_;
  double verticalRatio_ = 1;
  std::unique_ptr<RowPixel> mapper_;
  bool merge_ = false;
  int32_t mergeLimit_ = 0;
  int32_t lastRead_ = -1;
  int32_t produced_ = 0;
  DataBuffer row_;
  DataBuffer discard_;
};

}  // namespace Tessa
