// Reads arbitrary bytes as a bitmap file: identification, the frame, and
// every row, whole and through a sub-region that starts inside a byte.

#include <cstdint>
#include <memory>
#include <string>

#include "tessa/codec/property.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/codecs/bmp/bmp_format_codec.h"
#include "tessa/model/data_model.h"
#include "tessa/session/exceptions.h"

#include "support/read_rows.h"
#include "support/scratch_file.h"

// Each input replaces the contents of one scratch file, since the codec opens its input by path.
// Only files that the codec identifies go on to be opened, and truncated ones count, so that row
// reading also meets data that ends early. The same row iterator serves both passes: the whole
// picture first, then a region if it supports one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zelfuzz::ScratchFile scratch("input.bmp");
  const std::string& path = scratch.write(data, size);
  const BmpFormatCodec codec;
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
    zelfuzz::readRowsWithinBudget(*rows);
    if (auto* region = dynamic_cast<Tessa::SubRegionRowIteratorInterface*>(rows.get())) {
      // At 1 or 4 bits per pixel, column 3 starts at bit 3 or bit 12, neither on a byte boundary.
      region->setFirst(1, 3);
      region->setLast(rows->numRows() / 2, 3 + rows->numColumns() / 3);
      zelfuzz::readRowsWithinBudget(*rows);
    }
  } catch (Tessa::TESSAException* e) {
    delete e;
  }
  return 0;
}
