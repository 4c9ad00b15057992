#pragma once
// Where decoded rows come from: scanlines, a repaired single strip, a row
// of tiles, or libtiff's RGBA interface. A source hands out a row as
// segments of the decoded row, each a run of pixels in libtiff's layout.

#include <tiffio.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "tessa/codecs/tiff/tiff_layout.h"

namespace Tessa {

class TiffRowSource {
 public:
  struct Segment {
    const uint8_t* data;  // pixel 0 of the segment
    uint32_t first;       // its first column in the image
    uint32_t count;
  };
  virtual ~TiffRowSource();
  // Decodes row `row` (any order); false when it cannot be decoded.
  virtual bool read(uint32_t row, std::vector<Segment>& out) = 0;
  // True when rows come as RGBA raster words rather than stored samples.
  virtual bool rgbaRaster() const { return false; }
  // True when the source knows its data to be incomplete.
  virtual bool damaged() const { return false; }

  // The source for the layout on the handle's current directory, or null
  // when its rows cannot be had within the memory bound.
  static std::unique_ptr<TiffRowSource> create(TIFF* tif, const TiffLayout& layout,
                                               int64_t fileSize);
};

// Decodes whole tiles; also serves direct tile reads.
class TiffTileSource : public TiffRowSource {
 public:
  // Null when the tiles do not fit the memory bound.
  static std::unique_ptr<TiffTileSource> create(TIFF* tif, const TiffLayout& layout);
  bool read(uint32_t row, std::vector<Segment>& out) override;
  // Decodes one tile into `out` (TIFFTileSize bytes); false on failure.
  bool readTile(uint32_t tileRow, uint32_t tileColumn, std::vector<uint8_t>& out);
  int64_t tileRowBytes() const { return tileRowBytes_; }

 private:
  TiffTileSource(TIFF* tif, const TiffLayout& layout) : tif_(tif), layout_(layout) {}
  TIFF* tif_;
  const TiffLayout& layout_;
  int64_t tileBytes_ = 0, tileRowBytes_ = 0;
  std::vector<uint8_t> tiles_;  // one row of tiles
  int64_t loadedTileRow_ = -1;
  bool loadedOk_ = false;
};

}  // namespace Tessa
