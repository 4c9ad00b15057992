// Feeds arbitrary bytes to the PNG codec as a stream: header, frame,
// every row through the row iterator, and the properties.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <zlib.h>

#include "tessa/codec/data_stream.h"
#include "tessa/codec/property.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/codecs/png/png_format_codec.h"
#include "tessa/model/data_model.h"
#include "tessa/rows/data_buffer.h"
#include "tessa/session/exceptions.h"

namespace {

class BytesStream : public Tessa::DataStreamInterface {
 public:
  BytesStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  void read(int32_t count, void* buffer, int32_t& bytesRead) override {
    size_t n = std::min(static_cast<size_t>(std::max(count, 0)), size_ - at_);
    // An empty input has no bytes at all (a null pointer), not even one
    // to offset from.
    if (n > 0) std::memcpy(buffer, data_ + at_, n);
    at_ += n;
    bytesRead = static_cast<int32_t>(n);
  }
  bool write(int32_t, const void*) override { return false; }
  bool setMode(int32_t) override { return true; }
  bool rewind() override {
    at_ = 0;
    return true;
  }
  void close() override {}

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Larger images only cost time and memory; their decoding is the same.
constexpr int64_t kMaxPixels = int64_t(1) << 22;

// Rewrites every chunk checksum, so that mutations reach the chunk
// parsers instead of stopping at the checksum test.
std::vector<uint8_t> withValidChecksums(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out(data, data + size);
  size_t at = 8;
  while (at + 12 <= out.size()) {
    const uint32_t length = (uint32_t(out[at]) << 24) | (uint32_t(out[at + 1]) << 16) |
                            (uint32_t(out[at + 2]) << 8) | uint32_t(out[at + 3]);
    if (length > out.size() - at - 12) break;
    const uLong crc = crc32(0, out.data() + at + 4, static_cast<uInt>(length + 4));
    uint8_t* field = out.data() + at + 8 + length;
    field[0] = uint8_t(crc >> 24);
    field[1] = uint8_t(crc >> 16);
    field[2] = uint8_t(crc >> 8);
    field[3] = uint8_t(crc);
    at += 12 + size_t(length);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  static const Tessa::PngFormatCodec codec;
  const std::vector<uint8_t> bytes = withValidChecksums(data, size);
  BytesStream stream(bytes.data(), bytes.size());
  std::unique_ptr<Tessa::ReadImageFileInterface> file(codec.openStreamForRead(&stream));
  if (file->numFrames() != 1) return 0;
  std::unique_ptr<Tessa::ReadImageFileFrameInterface> frame(file->openFrame(0));
  int32_t height = 0, width = 0;
  frame->getDimensions(height, width);
  std::unique_ptr<Tessa::FormatCodecPropertySetIterator> properties(frame->properties());
  if (int64_t(width) * height > kMaxPixels) return 0;
  try {
    Tessa::RgbModel model;
    std::unique_ptr<Tessa::RowIteratorInterface> rows(frame->createRowIterator(model));
    Tessa::DataBuffer row(rows->rowBytes());
    rows->start();
    for (int32_t y = 0; y < rows->numRows(); ++y) {
      rows->copyRow(row);
      if (y + 1 < rows->numRows()) rows->next();
    }
    rows->finish();
  } catch (Tessa::TESSAException* e) {
    delete e;
  }
  return 0;
}
