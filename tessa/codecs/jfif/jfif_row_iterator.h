#pragma once
// Rows of a JPEG frame, decoded four scanlines at a time into one block,
// or one at a time straight into the buffer of a caller that takes them.
// Decoding waits until a row is asked for.

#include <cstdint>
#include <memory>
#include <vector>

#include "tessa/codec/decode_damage.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/codec/row_taking.h"

namespace Tessa {

class JfifDecoder;

// Held by a frame on a data stream and by its iterators: the stream has
// one position, so only one iterator may read it at a time.
struct JfifStreamGate {
  bool busy = false;
};

class JfifRowIterator : public RowIteratorInterface, public RowTakingInterface {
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
  void takeRow(DataBuffer& buffer) override;
  // Rows decoded after the data ran out are recorded in `damage`.
  void reportDamageTo(std::shared_ptr<DecodeDamage> damage) { damage_ = std::move(damage); }

 private:
  enum class Output { kRgba, kCmyk, kGray };
  bool inBlock(int32_t row) const { return row >= blockFirst_ && row < blockFirst_ + blockRows_; }
  // Decodes the rows from the next undecoded one into the block.
  void decodeBlock();
  // Decodes, into the block, the rows before `row` not decoded yet.
  void passRowsBefore(int32_t row);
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
  int32_t blockFirst_ = 0;
  int32_t blockRows_ = 0;
  int32_t decoded_ = 0;  // rows taken from the decoder so far
  bool started_ = false;
  std::shared_ptr<DecodeDamage> damage_;
  bool finished_ = false;
};

}  // namespace Tessa
