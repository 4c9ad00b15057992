// Reads arbitrary bytes as a Targa file: identification, then every row of
// the frame (up to a pixel budget, so that huge declared sizes stay quick).

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "tessa/codec/read_interfaces.h"
#include "tessa/codecs/targa/targa_codec.h"
#include "tessa/model/data_model.h"
#include "tessa/rows/data_buffer.h"
#include "tessa/session/exceptions.h"

#include "support/scratch_file.h"

namespace {

constexpr int64_t kPixelBudget = int64_t(1) << 22;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Static, so the private directory is made once, on the first input, and serves the whole run;
  // later inputs only replace the file's bytes.
  static zelfuzz::ScratchFile scratch("input.tga");
  const std::string& path = scratch.write(data, size);
  const Tessa::FileSpecifier specifier = Tessa::FileSpecifier::forPath(path);
  TargaFormatCodec codec;
  codec.identify(specifier, nullptr);
  std::unique_ptr<Tessa::ReadImageFileInterface> file(codec.openForRead(specifier));
  std::unique_ptr<Tessa::ReadImageFileFrameInterface> frame(file->openFrame(0));
  if (frame) {
    uint8_t palette[3 * 256];
    frame->getPalette(frame->paletteCount(), palette);
    std::unique_ptr<Tessa::RowIteratorInterface> rows(frame->createRowIterator(Tessa::RgbModel()));
    Tessa::DataBuffer row(rows->rowBytes());
    // Adding 1 to the column count keeps a width of zero from dividing by zero, and the final 1
    // allows at least one row. With 1023 columns the limit is 4194304 / 1024 + 1 = 4097 rows.
    const int64_t budgetRows = kPixelBudget / (int64_t(rows->numColumns()) + 1) + 1;
    rows->start();
    for (int64_t r = 0; r < rows->numRows() && r < budgetRows; ++r) {
      rows->copyRow(row);
      rows->next();
    }
    // Follows start() even when the budget ended the loop before the last row.
    rows->finish();
  }
  return 0;
}
