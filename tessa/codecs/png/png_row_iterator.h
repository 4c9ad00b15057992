#pragma once
// Row iterators over a PNG frame: one row decoded ahead for sequential
// images, the whole image decoded at start for interlaced ones.

#include <cstdint>
#include <vector>

#include "tessa/codec/read_interfaces.h"
#include "tessa/rows/data_buffer.h"

namespace Tessa {

struct PngDecodeState;

// The part both iterators share: the transforms that give the rows of the
// frame's data model, and the delivered row.
class PngRowIteratorBase : public RowIteratorInterface {
 public:
  int32_t rowBytes() const override { return rowBytes_; }
  // Bitonal rows are inverted: a black PNG sample (0) is delivered as 1.
  void copyRow(DataBuffer& buffer) override;
  int32_t numRows() const override { return height_; }
  int32_t numColumns() const override { return width_; }

 protected:
  // Sets the transforms (once per read file) and checks that libpng's
  // rows are the size this iterator delivers. Raises FormatCodecException.
  explicit PngRowIteratorBase(PngDecodeState& state);
  // The current row's bytes.
  virtual const uint8_t* currentRow() const = 0;
  // Raises the codec's exception for a libpng failure.
  [[noreturn]] void raiseDecodeError();

  PngDecodeState& state_;
  int32_t colourKind_;
  int32_t width_;
  int32_t height_;
  int32_t rowBytes_ = 0;         // delivered
  int32_t decodedRowBytes_ = 0;  // as libpng writes them
  bool widenTriples_ = false;    // RGB from libpng, RGBA delivered
  int32_t row_ = 0;
};

class PngRowIterator : public PngRowIteratorBase {
 public:
  explicit PngRowIterator(PngDecodeState& state);
  bool next() override;
  void start() override;
  void finish() override {}

 protected:
  const uint8_t* currentRow() const override { return buffer_.data(); }

 private:
  void decodeRow();
  DataBuffer buffer_;
};

class PngInterlacedRowIterator : public PngRowIteratorBase {
 public:
  explicit PngInterlacedRowIterator(PngDecodeState& state);
  bool next() override;
  void start() override;
  void finish() override;

 protected:
  const uint8_t* currentRow() const override;

 private:
  DataBuffer image_;
  std::vector<uint8_t*> rows_;
};

}  // namespace Tessa
