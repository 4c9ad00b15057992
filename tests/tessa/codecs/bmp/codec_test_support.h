#pragma once
// Helpers shared by the BMP and PCX codec tests: a row iterator over rows
// in memory (the writers' input), reading every row of a frame or file, and
// little-endian byte building.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tessa/codec/format_codec.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/model/data_model.h"
#include "tessa/rows/data_buffer.h"

namespace CodecTest {

using Bytes = std::vector<uint8_t>;

class MemoryRowIterator : public Tessa::RowIteratorInterface {
 public:
  MemoryRowIterator(int32_t width, std::vector<Bytes> rows, int32_t rowBytes = -1)
      : width_(width), rows_(std::move(rows)),
        rowBytes_(rowBytes >= 0 ? rowBytes : (rows_.empty() ? 0 : int32_t(rows_[0].size()))) {}
  int32_t rowBytes() const override { return rowBytes_; }
  void copyRow(Tessa::DataBuffer& buffer) override {
    const Bytes& row = rows_[size_t(current_)];
    std::memcpy(buffer.data(), row.data(), std::min(row.size(), size_t(rowBytes_)));
  }
  bool next() override {
    ++current_;
    return true;
  }
  int32_t numRows() const override { return int32_t(rows_.size()); }
  int32_t numColumns() const override { return width_; }
  void start() override { current_ = 0; }
  void finish() override {}

 private:
  int32_t width_;
  std::vector<Bytes> rows_;
  int32_t rowBytes_;
  int32_t current_ = 0;
};

// Every row of an iterator, each cut to rowBytes().
inline std::vector<Bytes> readRows(Tessa::RowIteratorInterface& rows) {
  std::vector<Bytes> out;
  Tessa::DataBuffer buffer(std::max(rows.rowBytes(), 1));
  rows.start();
  for (int32_t r = 0; r < rows.numRows(); ++r) {
    rows.copyRow(buffer);
    out.emplace_back(buffer.data(), buffer.data() + rows.rowBytes());
    if (r + 1 < rows.numRows()) rows.next();
  }
  rows.finish();
  return out;
}

// The rows of a file's first frame as RGB, and its colour kind; no rows
// when the frame does not open.
inline std::vector<Bytes> readFirstFrame(const Tessa::ImageFormatCodec& codec, const std::string& path,
                                         int32_t* kind = nullptr) {
  std::unique_ptr<Tessa::ReadImageFileInterface> file(codec.openForRead(Tessa::FileSpecifier::forPath(path)));
  std::unique_ptr<Tessa::ReadImageFileFrameInterface> frame(file->openFrame(0));
  if (!frame) return {};
  if (kind) *kind = frame->colourKind();
  std::unique_ptr<Tessa::RowIteratorInterface> it(frame->createRowIterator(Tessa::RgbModel()));
  return readRows(*it);
}

inline void putLe16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void putLe32(Bytes& b, uint32_t v) {
  putLe16(b, v & 0xFFFF);
  putLe16(b, v >> 16);
}

inline void writeBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline Bytes readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace CodecTest
