#pragma once
// Rows of a JPEG frame, decoded four scanlines at a time into one block.

#include <cstdint>
#include <memory>
#include <vector>

#include "tessa/codec/read_interfaces.h"

namespace Tessa {

class JfifDecoder;

// Held by a frame on a data stream and by its iterators: the stream has
// one position, so only one iterator may read it at a time.
struct JfifStreamGate {
  bool busy = false;
};

class JfifRowIterator : public RowIteratorInterface {
 public:
  // Takes the decoder with its header read; decodes at 1/denominator.
  // The gate, when given, is held until the iterator is destroyed.
  JfifRowIterator(std::unique_ptr<JfifDecoder> decoder, unsigned denominator,
                  std::shared_ptr<JfifStreamGate> gate);
  ~JfifRowIterator() override;

  int32_t rowBytes() const override { return rowBytes_; }
  void copyRow(DataBuffer& buffer) override;
  bool next() override;
  int32_t numRows() const override { return height_; }
  int32_t numColumns() const override { return width_; }
  void start() override;
  // Abandons the decoding pass; never raises.
  void finish() override;

 private:
  enum class Output { kRgba, kCmyk, kGray };
  void decodeBlock();
  void convertCmyk(uint8_t* pixels, int64_t count) const;

  std::unique_ptr<JfifDecoder> decoder_;
  std::shared_ptr<JfifStreamGate> gate_;
  Output output_ = Output::kGray;
  bool invertInk_ = false;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t row_ = 0;
  int32_t rowBytes_ = 0;
  int32_t stride_ = 0;
  std::vector<uint8_t> block_;
  int32_t blockIndex_ = 0;
  int32_t blockRows_ = 0;
  bool started_ = false;
  bool finished_ = false;
};

}  // namespace Tessa
