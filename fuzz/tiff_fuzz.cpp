// Feeds arbitrary bytes to the TIFF codec as a file: identification, the
// frames, their properties, every row and every tile.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "support/scratch_file.h"
#include "tessa/codec/property.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/codecs/tiff/tiff_codec.h"
#include "tessa/codecs/tiff/tiff_read_file.h"
#include "tessa/model/data_model.h"
#include "tessa/model/data_type.h"
#include "tessa/rows/data_buffer.h"
#include "tessa/session/exceptions.h"

namespace {
// Larger images only cost time; their decoding is the same.
constexpr int64_t kMaxPixels = int64_t(1) << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Oversized inputs leave before the scratch file or the codec is touched.
  if (size > (1u << 20)) return 0;
  static zelfuzz::ScratchFile scratch("input.tif");
  static const Tessa::TiffFormatCodec codec(2);
  const Tessa::FileSpecifier specifier = Tessa::FileSpecifier::forPath(scratch.write(data, size));
  codec.identify(specifier, nullptr);
  std::unique_ptr<Tessa::ReadImageFileInterface> file(codec.openForRead(specifier));
  for (int32_t f = 0; f < file->numFrames() && f < 4; ++f) {
    std::unique_ptr<Tessa::ReadImageFileFrameInterface> base(file->openFrame(f));
    // The tile calls below go through this concrete type. base keeps ownership, so frame must not
    // be deleted and is valid only within this pass of the loop.
    auto* frame = dynamic_cast<Tessa::TiffReadFileFrame*>(base.get());
    if (!frame) continue;
    std::unique_ptr<Tessa::FormatCodecPropertySetIterator> properties(frame->properties());
    uint8_t palette[3 * 256];
    frame->getPalette(256, palette);
    frame->orientation();
    int32_t height = 0, width = 0;
    frame->getDimensions(height, width);
    // One factor is widened first so that the product is computed in 64 bits. 1024 x 1024 still
    // passes; anything larger is skipped, but only after its properties and palette were read.
    if (int64_t(width) * height > kMaxPixels) continue;
    // Caught per frame, so an error in one frame still lets the next be tried.
    try {
      Tessa::RgbModel model;
      std::unique_ptr<Tessa::RowIteratorInterface> rows(frame->createRowIterator(model));
      if (rows) {
        Tessa::DataBuffer row(static_cast<int32_t>(Tessa::alignedRowBytes(width, 3)));
        rows->start();
        for (int32_t y = 0; y < rows->numRows(); ++y) {
          rows->copyRow(row);
          rows->next();
        }
        rows->finish();
      }
      const Tessa::TiffLayout& l = frame->layout();
      // Tile sizes are bounded separately from the frame's own dimensions, before a whole tile is
      // allocated.
      if (frame->supportsAccess(Tessa::kAccessDirectTiles) && int64_t(l.tileWidth) * l.tileLength <= kMaxPixels) {
        Tessa::DataBuffer tile(static_cast<int32_t>(Tessa::alignedRowBytes(l.tileWidth, 3) * l.tileLength));
        // Tiles are numbered row by row: with 3 across, t = 7 is row 2, column 1. Zero tiles
        // across makes the product zero, so the divisions are never reached.
        for (uint32_t t = 0; t < l.tilesAcross * l.tilesDown && t < 64; ++t)
          frame->readTile(int32_t(t / l.tilesAcross), int32_t(t % l.tilesAcross), tile);
      }
    } catch (Tessa::TESSAException* e) {
      // The library throws pointers, so the handler has to free the exception.
      delete e;
    }
  }
  return 0;
}
