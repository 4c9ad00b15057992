// Decodes fuzzed bytes as a JPEG from a memory stream: every row, in full
// or at 1/2, 1/4 or 1/8, copied or taken in place (chosen by the input's
// length).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "tessa/codec/data_stream.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/codec/row_taking.h"
#include "tessa/codecs/jfif/jfif_codec.h"
#include "tessa/codecs/jfif/jfif_read_file.h"
#include "tessa/model/data_model.h"
#include "tessa/rows/data_buffer.h"
#include "tessa/session/exceptions.h"

namespace {

// Serves the input to the JPEG codec from memory, then opens its frame and walks the rows once.
// The stream borrows the caller's bytes and keeps a read position that never passes the end, so a
// read there yields a count of zero. The input's length alone picks the scale and the way rows are
// fetched, so a saved input replays the same path. Codec exceptions arrive as pointers and are
// deleted at the entry point.
class MemoryStream : public Tessa::DataStreamInterface {
 public:
  MemoryStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  void read(int32_t count, void* buffer, int32_t& got) override {
    size_t n = count < 0 ? 0 : static_cast<size_t>(count);
    // Comparing with what is left, rather than adding n to at_, cannot overflow.
    if (n > size_ - at_) n = size_ - at_;
    if (n > 0) std::memcpy(buffer, data_ + at_, n);
    at_ += n;
    got = static_cast<int32_t>(n);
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

void decode(const uint8_t* data, size_t size) {
  Tessa::JfifDecodeLimits limits;
  limits.maxMemoryBytes = 64 << 20;
  limits.maxScans = 100;
  Tessa::JfifFormatCodec codec(limits);
  // Declared before the file and frame, so it is destroyed after them and the address handed to
  // the codec stays valid.
  MemoryStream stream(data, size);
  std::unique_ptr<Tessa::ReadImageFileInterface> file(codec.openStreamForRead(&stream));
  std::unique_ptr<Tessa::ReadImageFileFrameInterface> frame(file->openFrame(0));
  if (!frame) return;
  int32_t height = 0, width = 0;
  frame->getDimensions(height, width);
  // Huge frames decode correctly but slowly; the fuzzer looks for faults.
  if (static_cast<int64_t>(width) * height > (int64_t(1) << 22)) return;
  Tessa::RgbModel model(24);
  // The two low bits of the length give the scale and bit 2 asks for taking: a length of 6 means
  // denominator 4 with rows taken, if the iterators support both.
  int32_t denominator = 1 << (size % 4);
  auto* reduced = dynamic_cast<Tessa::ReducedDecodeInterface*>(frame.get());
  std::unique_ptr<Tessa::RowIteratorInterface> rows(
      denominator == 1 || !reduced ? frame->createRowIterator(model)
                                   : reduced->createReducedRowIterator(model, denominator));
  if (!rows) return;
  Tessa::DataBuffer buffer(rows->rowBytes() + 8);
  auto* taking = (size & 4) ? dynamic_cast<Tessa::RowTakingInterface*>(rows.get()) : nullptr;
  rows->start();
  for (int32_t y = 0; y < rows->numRows(); ++y) {
    if (taking)
      taking->takeRow(buffer);
    else
      rows->copyRow(buffer);
    rows->next();
  }
  rows->finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    decode(data, size);
  } catch (Tessa::TESSAException* e) {
    delete e;
  }
  return 0;
}
