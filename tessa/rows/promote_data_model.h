#pragma once
// Promotes rows to a richer colour model: palette to RGB; gray to palette
// or RGB; bitonal to gray, palette or RGB. Any other pair connects the
// input unconverted while the filter reports the target model.

#include "tessa/rows/image_filter.h"

namespace TessaFilters {

class PromoteDataModel : public Tessa::ImageFilter {
 public:
  // Takes ownership of `input`.
  PromoteDataModel(Tessa::RowProviderInterface* input, const Tessa::DataModel& target);

  // Writes nothing when the input could not be connected.
  int32_t getNextRow(Tessa::DataBuffer& buffer) override;
  int32_t rowsRemaining() const override;
  bool isValid() const override;

 private:
  bool valid_ = false;
  Tessa::RowProviderInterface* input_ = nullptr;
};

}  // namespace TessaFilters
