#pragma once
// Shared pieces of the PNG codec tests: decoding a file through the file
// read descriptor, rows and streams held in memory.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tessa/codec/data_stream.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/codecs/png/png_format_codec.h"
#include "tessa/rows/data_buffer.h"

#include "../../support/test_session.h"

namespace PngTest {

// A session with the PNG codec registered.
struct PngSession {
  PngSession() { session->registerFormatCodec(&codec); }
  std::string file(const std::string& name) const { return session.dir().file(name); }
  std::string write(const std::string& name, const std::string& bytes) const {
    TessaTest::writeFile(file(name), bytes);
    return file(name);
  }
  TessaTest::TestSession session;
  Tessa::PngFormatCodec codec;
};

struct Decoded {
  int32_t colourKind = 0;
  int32_t bitsUsed = 0;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> palette;                // triples
  std::vector<std::vector<uint8_t>> rows;      // delivered row bytes only
};

// Opens the file through Tessa::FileReadDescriptor and pulls every row.
Decoded decode(const std::string& path);

// The delivered bytes of a row for this colour kind and width.
size_t rowBytesFor(int32_t colourKind, int32_t width);

// A row iterator over rows held in memory.
class MemoryRowIterator : public Tessa::RowIteratorInterface {
 public:
  MemoryRowIterator(int32_t width, std::vector<std::vector<uint8_t>> rows)
      : width_(width), rows_(std::move(rows)) {}
  int32_t rowBytes() const override { return static_cast<int32_t>(rows_.at(0).size()); }
  void copyRow(Tessa::DataBuffer& buffer) override {
    std::memcpy(buffer.data(), rows_.at(static_cast<size_t>(row_)).data(), rows_[0].size());
  }
  bool next() override {
    ++row_;
    return true;
  }
  int32_t numRows() const override { return static_cast<int32_t>(rows_.size()); }
  int32_t numColumns() const override { return width_; }
  void start() override { row_ = 0; }
  void finish() override {}

 private:
  int32_t width_;
  std::vector<std::vector<uint8_t>> rows_;
  int32_t row_ = 0;
};

// A data stream over bytes in memory.
class MemoryStream : public Tessa::DataStreamInterface {
 public:
  explicit MemoryStream(std::string bytes = std::string()) : bytes_(std::move(bytes)) {}
  void read(int32_t count, void* buffer, int32_t& bytesRead) override {
    size_t n = std::min(static_cast<size_t>(count < 0 ? 0 : count), bytes_.size() - at_);
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    bytesRead = static_cast<int32_t>(n);
  }
  bool write(int32_t count, const void* buffer) override {
    bytes_.append(static_cast<const char*>(buffer), static_cast<size_t>(count));
    return true;
  }
  bool setMode(int32_t mode) override {
    if (mode_ != kNone) return false;
    mode_ = mode;
    return true;
  }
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
  int32_t mode_ = kNone;
};

}  // namespace PngTest
