#pragma once
// Turns rows stored in any of the eight orientations upright (row 0 at the
// top, column 0 at the left). The rows are gathered in a tiled image first.
//
// Orientation codes (TIFF Orientation in brackets): stored row 0 is the
// 0 top [1], 1 top mirrored [2], 2 bottom [4], 3 bottom mirrored [3],
// 4 left column read top-down [5], 5 right column top-down [6],
// 6 left column bottom-up [8], 7 right column bottom-up [7]; codes 4 to 7
// exchange width and height.

#include <cstdint>
#include <memory>

#include "tessa/rows/image_filter.h"

namespace Tessa {

class Image;

class ReorientFilter : public ImageFilter {
 public:
  // Takes ownership of `input` (read whole here, then deleted).
  ReorientFilter(RowProviderInterface* input, int32_t orientation);
  ~ReorientFilter() override;

  int32_t getNextRow(DataBuffer& buffer) override;
  int32_t rowsRemaining() const override;
  bool isValid() const override;

 private:
  std::unique_ptr<Image> image_;
  std::unique_ptr<RowProviderInterface> readBack_;
  int32_t remaining_ = 0;
};

}  // namespace Tessa
