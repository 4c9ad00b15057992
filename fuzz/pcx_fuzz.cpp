// Reads arbitrary bytes as a PCX file: identification, the frame and every row.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "tessa/codec/property.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/codecs/pcx/pcx_format_codec.h"
#include "tessa/model/data_model.h"
#include "tessa/rows/data_buffer.h"
#include "tessa/session/exceptions.h"

namespace {

// Rows are read up to this many bytes in all, and only when one row is
// at most kLargestRow, so that a huge declared size (which the end of the
// file turns into zero rows) does not slow the run.
constexpr int64_t kReadBudget = 256 << 10;
constexpr int32_t kLargestRow = 4 << 20;

void readRows(Tessa::RowIteratorInterface& rows) {
  if (rows.rowBytes() > kLargestRow) return;
  Tessa::DataBuffer buffer(rows.rowBytes() > 0 ? rows.rowBytes() : 1);
  rows.start();
  int64_t budget = kReadBudget;
  for (int32_t r = 0; r < rows.numRows() && budget > 0; ++r) {
    rows.copyRow(buffer);
    rows.next();
    budget -= rows.rowBytes() + 64;
  }
  rows.finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    char name[] = "/tmp/zel-fuzz-pcx-XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return std::string(name);
  }();
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  const PcxFormatCodec codec;
  const Tessa::FileSpecifier file = Tessa::FileSpecifier::forPath(path);
  const Tessa::IdentifyResult result = codec.identify(file, nullptr);
  if (result != Tessa::kReadable && result != Tessa::kTruncated) return 0;
  try {
    std::unique_ptr<Tessa::ReadImageFileInterface> read(codec.openForRead(file));
    std::unique_ptr<Tessa::ReadImageFileFrameInterface> frame(read->openFrame(0));
    if (!frame) return 0;
    std::unique_ptr<Tessa::FormatCodecPropertySetIterator> properties(frame->properties());
    const Tessa::RgbModel model;
    std::unique_ptr<Tessa::RowIteratorInterface> rows(frame->createRowIterator(model));
    if (!rows) return 0;
    readRows(*rows);
  } catch (Tessa::TESSAException* e) {
    delete e;
  }
  return 0;
}
