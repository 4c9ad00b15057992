#pragma once
// Column mappers of the nearest-neighbour scale: which source column each
// output column copies, one mapper per pixel size.

#include <cstdint>
#include <memory>
#include <vector>

namespace Tessa {

class RowPixel {
 public:
  // For (source width, target width), both at least 1.
  RowPixel(int32_t sourceWidth, int32_t targetWidth);
  virtual ~RowPixel();
  // Maps a source row into an output row. The 1-bit mapper ORs its bits
  // into the output, which the caller clears for a new output row.
  virtual void map(const uint8_t* source, uint8_t* output) const = 0;

  int32_t sourceWidth() const { return sourceWidth_; }
  int32_t targetWidth() const { return targetWidth_; }

 protected:
  // Below twice the source width: one source column per output column.
  // From twice on: one repeat count per source column, adding up to the
  // target width.
  bool repeats() const { return repeats_; }
  const std::vector<int32_t>& table() const { return table_; }

 private:
  int32_t sourceWidth_;
  int32_t targetWidth_;
  bool repeats_;
  std::vector<int32_t> table_;
};

class RowPixelOne : public RowPixel {
 public:
  using RowPixel::RowPixel;
  void map(const uint8_t* source, uint8_t* output) const override;
};

// Whole-byte pixels of `Bytes` bytes.
template <int Bytes>
class RowPixelBytes : public RowPixel {
 public:
  using RowPixel::RowPixel;
  void map(const uint8_t* source, uint8_t* output) const override;
};

using RowPixelEight = RowPixelBytes<1>;
using RowPixelSixteen = RowPixelBytes<2>;
using RowPixelThirtyTwo = RowPixelBytes<4>;
using RowPixelSixtyFour = RowPixelBytes<8>;

// The mapper for a data type code (1, 8, 16, 32 or 64 bits), or null.
std::unique_ptr<RowPixel> createRowPixel(int32_t dataType, int32_t sourceWidth, int32_t targetWidth);

}  // namespace Tessa
