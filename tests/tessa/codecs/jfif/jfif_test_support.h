/*
 * Lets the JPEG tests run without files at either end of the codec. One class computes pixel rows
 * by formula and can throw at a chosen row, so a test can watch a write fail halfway; the other
 * keeps written bytes in a string and reads them back. Both carry a public flag that records
 * whether the codec called finish() or close().
 */
#pragma once
// Helpers shared by the JPEG codec's tests: reading rows, rows to write
// and a data stream in memory.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tessa/codec/data_stream.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/rows/data_buffer.h"
#include "tessa/rows/row_provider.h"
#include "tessa/session/exceptions.h"

namespace JfifTest {

// Reads every row of a provider; each row holds rowBytes bytes.
std::vector<std::vector<uint8_t>> readRows(Tessa::RowProviderInterface& rows, int32_t rowBytes);

// Rows from memory; optionally fails at one row.
class MemoryRowIterator : public Tessa::RowIteratorInterface {
 public:
  MemoryRowIterator(int32_t width, int32_t height, int32_t bytesPerPixel, int32_t failAt = -1)
      : width_(width), height_(height), bpp_(bytesPerPixel), failAt_(failAt) {}
  int32_t rowBytes() const override { return width_ * bpp_; }
  void copyRow(Tessa::DataBuffer& b) override {
    // Rows count from 0, so the default failAt of -1 matches none. The exception is thrown as a
    // pointer, and a handler must catch it as one.
    if (row_ == failAt_) throw new Tessa::FormatCodecException(Tessa::kCorruptImage, "rows");
    // Row 2, byte 5 gives 2 * 9 + 5 * 5 = 43; larger sums wrap at 256. With four bytes per pixel
    // the last is the alpha and stays 0.
    for (int32_t i = 0; i < rowBytes(); ++i)
      b.data()[i] = (bpp_ == 4 && i % 4 == 3) ? 0 : static_cast<uint8_t>(row_ * 9 + i * 5);
  }
  bool next() override { return ++row_ < height_; }
  int32_t numRows() const override { return height_; }
  int32_t numColumns() const override { return width_; }
  void start() override { row_ = 0; }
  void finish() override { finished = true; }
  bool finished = false;

 private:
  int32_t width_, height_, bpp_, failAt_;
  int32_t row_ = 0;
};

class MemoryStream : public Tessa::DataStreamInterface {
 public:
  explicit MemoryStream(std::string bytes = std::string()) : bytes_(std::move(bytes)) {}
  void read(int32_t count, void* buffer, int32_t& got) override {
    // Clamps the request to what is left, so a read near the end comes back short and one at the
    // end gives 0.
    size_t n = std::min(static_cast<size_t>(count), bytes_.size() - at_);
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    got = static_cast<int32_t>(n);
  }
  bool write(int32_t count, const void* buffer) override {
    // Appends whatever the read position is; rewind() moves only reading.
    bytes_.append(static_cast<const char*>(buffer), static_cast<size_t>(count));
    return true;
  }
  bool setMode(int32_t) override { return true; }
  bool rewind() override {
    at_ = 0;
    return true;
  }
  void close() override { closed = true; }
  const std::string& bytes() const { return bytes_; }
  bool closed = false;

 private:
  std::string bytes_;
  size_t at_ = 0;
};

}  // namespace JfifTest
