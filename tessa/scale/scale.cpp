/*
 * Picks for each output row the source row at its centre, reading the input strictly forward, and
 * maps its columns with a RowPixel when the widths differ or rows are merged. row_ keeps the last
 * row read, so an enlargement can deliver it again without reading. lastRead_ must advance with
 * each row read or passed over, as it is the link between the input's position and the source row
 * numbers.
 */
#include "tessa/scale/scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tessa/model/data_model.h"
#include "tessa/scale/row_composer.h"

namespace Tessa {

Scale::Scale(RowProviderInterface* input, const Size& target) {
  addInput(input);
  in_ = input;
  Size size = target;
  size.width = std::max(1, size.width);
  size.height = std::max(1, size.height);
  init(size);
  source_ = in_->size();
  const DataModel& model = in_->dataModel();
  row_.resize(in_->bytesPerRow());
  verticalRatio_ = static_cast<double>(source_.height) / size.height;
  // Height 1000 to 100 gives g = 10 and a limit of 10 - 2 = 8 merged rows; from g = 40 on, the cap
  // of 20 applies.
  if (model.colourKind() == kColourBitonal && static_cast<int64_t>(size.height) * 5 < source_.height) {
    int32_t g = source_.height / size.height;
    if (g > 5) {
      mergeLimit_ = std::min(20, g > 99 ? g / 2 : g - g / 4);
      merge_ = true;
    }
  }
  // Merging needs the mapper even at equal widths, because it ORs where a plain copy would
  // overwrite.
  if (source_.width != size.width || merge_)
    mapper_ = createRowPixel(model.dataType(), source_.width, size.width);
}

int32_t Scale::rowsRemaining() const { return outputSize().height - produced_; }

void Scale::passRow() {
  if (auto* composer = dynamic_cast<RowComposer*>(in_)) {
    composer->skipRow();
    return;
  }
  if (discard_.size() == 0) discard_.resize(in_->bytesPerRow());
  in_->getNextRow(discard_);
}

bool Scale::readThrough(int32_t row) {
  while (lastRead_ < row) {
    if (in_->rowsRemaining() <= 0) return false;
    if (lastRead_ + 1 < row)
      passRow();
    else
      in_->getNextRow(row_);
    ++lastRead_;
  }
  return true;
}

void Scale::mapInto(uint8_t* out) {
  if (mapper_) {
    mapper_->map(row_.data(), out);
  } else {
    std::memcpy(out, row_.data(), static_cast<size_t>(std::min(row_.size(), bytesPerRow())));
  }
}

int32_t Scale::getNextRow(DataBuffer& buffer) {
  if (produced_ >= outputSize().height) return 0;
  int32_t n = produced_++;
  // With a ratio of 4, output rows 0 and 1 take source rows 2 and 6.
  int64_t f = static_cast<int64_t>(std::floor((n + 0.5) * verticalRatio_));
  int32_t target = static_cast<int32_t>(std::min<int64_t>(f, source_.height - 1));
  uint8_t* out = buffer.data();
  bool oneBit = dataModel().dataType() == kDataType1Bit;
  if (mapper_ && oneBit) std::memset(out, 0, static_cast<size_t>(bytesPerRow()));
  if (merge_) {
    int32_t merged = 0;
    while (lastRead_ + 1 < target && in_->rowsRemaining() > 0) {
      int32_t r = lastRead_ + 1;
      // Merged rows are the odd ones before the target row, until the limit is reached.
      if ((r & 1) && merged < mergeLimit_) {
        in_->getNextRow(row_);
        mapInto(out);
        ++merged;
      } else {
        passRow();
      }
      lastRead_ = r;
    }
  }
  readThrough(target);
  mapInto(out);
  return 1;
}

}  // namespace Tessa
