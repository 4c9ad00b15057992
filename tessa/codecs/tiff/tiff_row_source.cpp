/*
 * Turns a TIFF directory into decoded rows, choosing one of four decoders from the layout and the
 * sizes libtiff reports. The choice is made once, in the factory, which returns null when a size
 * it checks is out of bounds; after that the caller only asks for rows. Decoders that work in
 * larger units keep the last chunk or tile row, so rows asked for in order cost one decode per
 * unit. Segments point into the source's own buffers and hold only until its next read.
 */
#include "tessa/codecs/tiff/tiff_row_source.h"

#include <algorithm>
#include <cstring>

#include "tessa/codecs/tiff/tiff_handle.h"
#include "tessa/codecs/tiff/tiff_library.h"
#include "tessa/support/checked.h"

namespace Tessa {

namespace {

bool fitsBound(int64_t bytes) { return bytes > 0 && bytes <= kTiffMaxSingleAlloc; }

class ScanlineSource : public TiffRowSource {
 public:
  ScanlineSource(TIFF* tif, uint32_t width, int64_t bytes)
      : tif_(tif), width_(width), row_(static_cast<size_t>(bytes)) {}
  bool read(uint32_t row, std::vector<Segment>& out) override {
    out.clear();
    if (tiff().readScanline(tif_, row_.data(), row, 0) != 1) return false;
    out.push_back({row_.data(), 0, width_});
    return true;
  }

 private:
  TIFF* tif_;
  uint32_t width_;
  std::vector<uint8_t> row_;
};

// A single strip whose recorded byte count runs past the end of the file:
// decode what the file holds from a caller buffer. Rows the data does not
// reach are failures; a decoder that stops early marks the rest damaged.
class RepairedStripSource : public TiffRowSource {
 public:
  // raw is sized to the bytes left in the file, not the recorded count, so the library is asked
  // only for what exists. If nothing is read, validRows_ stays 0 and each row fails.
  RepairedStripSource(TIFF* tif, const TiffLayout& l, int64_t available, int64_t stripBytes,
                      int64_t rowBytes)
      : width_(l.width), rowBytes_(rowBytes), strip_(static_cast<size_t>(stripBytes), 0) {
    std::vector<uint8_t> raw(static_cast<size_t>(available));
    tmsize_t got = tiff().readRawStrip(tif, 0, raw.data(), static_cast<tmsize_t>(raw.size()));
    if (got <= 0) return;
    if (l.compression == COMPRESSION_NONE) {
      std::memcpy(strip_.data(), raw.data(), std::min<size_t>(size_t(got), strip_.size()));
      // Only whole rows count: 250 bytes at 100 bytes a row give two valid rows, and row 2 is
      // refused.
      validRows_ = int64_t(got) / rowBytes_;
    } else {
      // strip_ starts as zeros, so rows the decoder does not reach read as zeros and still
      // succeed; damaged() is what tells the caller.
      tiff().readFromUserBuffer(tif, 0, raw.data(), got, strip_.data(), static_cast<tmsize_t>(strip_.size()));
      validRows_ = l.height;
    }
  }
  bool read(uint32_t row, std::vector<Segment>& out) override {
    out.clear();
    if (int64_t(row) >= validRows_) return false;
    out.push_back({strip_.data() + size_t(int64_t(row) * rowBytes_), 0, width_});
    return true;
  }
  bool damaged() const override { return true; }

 private:
  uint32_t width_;
  int64_t rowBytes_;
  std::vector<uint8_t> strip_;
  int64_t validRows_ = 0;
};

class RgbaSource : public TiffRowSource {
 public:
  static std::unique_ptr<RgbaSource> create(TIFF* tif, const TiffLayout& l) {
    char message[1024] = "";
    if (!tiff().rgbaImageOK(tif, message)) return nullptr;
    std::unique_ptr<RgbaSource> s(new RgbaSource(l));
    if (!tiff().rgbaImageBegin(&s->image_, tif, 1, message)) return nullptr;
    s->begun_ = true;
    // Rows in stored order: the frame's orientation says where they go.
    s->image_.req_orientation = s->image_.orientation;
    int64_t chunk = l.tiled ? l.tileLength : std::max<uint32_t>(l.rowsPerStrip, 1);
    const int64_t rowBytes = int64_t(l.width) * 4;
    if (!fitsBound(rowBytes)) return nullptr;
    // A chunk is a strip or tile row, cut to the image height and to 64 MiB of raster, though that
    // limit leaves at least one row. At width 10000 a row takes 40000 bytes, so at most 1677 rows
    // are decoded at once.
    chunk = std::min<int64_t>({chunk, int64_t(l.height), std::max<int64_t>(1, (64 << 20) / rowBytes)});
    s->chunk_ = static_cast<uint32_t>(chunk);
    s->raster_.resize(static_cast<size_t>(chunk * l.width));
    return s;
  }
  ~RgbaSource() override {
    if (begun_) tiff().rgbaImageEnd(&image_);
  }
  bool rgbaRaster() const override { return true; }
  bool read(uint32_t row, std::vector<Segment>& out) override {
    out.clear();
    if (row >= layout_.height) return false;
    // With chunks of 16, row 37 belongs to the chunk starting at 32 and is its row 5. The last
    // chunk may be shorter, hence n.
    uint32_t start = row - row % chunk_;
    if (int64_t(start) != loaded_) {
      uint32_t n = std::min(chunk_, layout_.height - start);
      std::fill(raster_.begin(), raster_.end(), 0u);
      image_.row_offset = static_cast<int>(start);
      image_.col_offset = 0;
      loadedOk_ = tiff().rgbaImageGet(&image_, raster_.data(), layout_.width, n) == 1;
      // Recorded even on failure, so the other rows of a bad chunk fail at once instead of
      // decoding it again.
      loaded_ = start;
    }
    if (!loadedOk_) return false;
    out.push_back({reinterpret_cast<const uint8_t*>(raster_.data() + size_t(row - start) * layout_.width),
                   0, layout_.width});
    return true;
  }

 private:
  explicit RgbaSource(const TiffLayout& l) : layout_(l) { std::memset(&image_, 0, sizeof image_); }
  // Held by reference: the layout must outlive the source.
  const TiffLayout& layout_;
  TIFFRGBAImage image_;
  bool begun_ = false;
  uint32_t chunk_ = 1;
  std::vector<uint32_t> raster_;
  int64_t loaded_ = -1;
  bool loadedOk_ = false;
};

}  // namespace

TiffRowSource::~TiffRowSource() = default;

std::unique_ptr<TiffRowSource> TiffRowSource::create(TIFF* tif, const TiffLayout& l,
                                                     int64_t fileSize) {
  if (l.decode == TiffLayout::kRgbaInterface) return RgbaSource::create(tif, l);
  if (l.decode != TiffLayout::kDirect) return nullptr;
  // The colour mode changes the sizes libtiff reports for subsampled data, so it is set before any
  // size is asked for.
  if (l.photometric == PHOTOMETRIC_YCBCR && l.compression == COMPRESSION_JPEG)
    tiff().setField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  if (l.tiled) return TiffTileSource::create(tif, l);
  const int64_t rowBytes = static_cast<int64_t>(tiff().scanlineSize64(tif));
  if (!fitsBound(rowBytes)) return nullptr;
  if (tiff().numberOfStrips(tif) == 1 && l.planar == PLANARCONFIG_CONTIG) {
    uint64_t* offsets = nullptr;
    uint64_t* counts = nullptr;
    // The repaired path is taken only when the count overruns the file: in a 1000-byte file with
    // the strip at 200, a count of 900 exceeds the 800 left, while 800 goes to the scanline
    // source.
    if (tiff().getField(tif, TIFFTAG_STRIPOFFSETS, &offsets) &&
        tiff().getField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts) && offsets && counts &&
        int64_t(offsets[0]) < fileSize && counts[0] > uint64_t(fileSize - int64_t(offsets[0]))) {
      const int64_t stripBytes = static_cast<int64_t>(tiff().vStripSize64(tif, l.height));
      int64_t need = 0;
      // Rows are addressed as row times rowBytes within the strip buffer, so their total must fit
      // in it; otherwise the scanline source is used.
      if (fitsBound(stripBytes) && checkedMul(rowBytes, l.height, need) && need <= stripBytes)
        return std::unique_ptr<TiffRowSource>(new RepairedStripSource(
            tif, l, fileSize - int64_t(offsets[0]), stripBytes, rowBytes));
    }
  }
  return std::unique_ptr<TiffRowSource>(new ScanlineSource(tif, l.width, rowBytes));
}

std::unique_ptr<TiffTileSource> TiffTileSource::create(TIFF* tif, const TiffLayout& l) {
  // JPEG-compressed YCbCr tiles decode straight to RGB.
  if (l.photometric == PHOTOMETRIC_YCBCR && l.compression == COMPRESSION_JPEG)
    tiff().setField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  std::unique_ptr<TiffTileSource> s(new TiffTileSource(tif, l));
  s->tileBytes_ = static_cast<int64_t>(tiff().tileSize64(tif));
  s->tileRowBytes_ = static_cast<int64_t>(tiff().tileRowSize64(tif));
  int64_t all = 0;
  // A whole row of tiles is held at once, so the bound applies to the tile size times the tiles
  // across, not to one tile.
  if (!fitsBound(s->tileBytes_) || s->tileRowBytes_ <= 0 ||
      !checkedMul(s->tileBytes_, l.tilesAcross, all) || !fitsBound(all))
    return nullptr;
  // Each tile row holds tile width pixels of the stored layout.
  if (s->tileRowBytes_ * int64_t(l.tileLength) > s->tileBytes_) return nullptr;
  return s;
}

bool TiffTileSource::readTile(uint32_t tileRow, uint32_t tileColumn, std::vector<uint8_t>& out) {
  if (tileRow >= layout_.tilesDown || tileColumn >= layout_.tilesAcross) return false;
  out.assign(static_cast<size_t>(tileBytes_), 0);
  uint32_t x = tileColumn * layout_.tileWidth, y = tileRow * layout_.tileLength;
  return tiff().readTile(tif_, out.data(), x, y, 0, 0) > 0;
}

bool TiffTileSource::read(uint32_t row, std::vector<Segment>& out) {
  out.clear();
  if (row >= layout_.height) return false;
  const uint32_t tileRow = row / layout_.tileLength;
  if (int64_t(tileRow) != loadedTileRow_) {
    tiles_.assign(static_cast<size_t>(tileBytes_ * layout_.tilesAcross), 0);
    loadedOk_ = true;
    for (uint32_t c = 0; c < layout_.tilesAcross; ++c) {
      uint8_t* at = tiles_.data() + size_t(c) * size_t(tileBytes_);
      // One bad tile fails all rows of this tile row, though the remaining tiles are still tried.
      if (tiff().readTile(tif_, at, c * layout_.tileWidth, tileRow * layout_.tileLength, 0, 0) <= 0)
        loadedOk_ = false;
    }
    loadedTileRow_ = tileRow;
  }
  if (!loadedOk_) return false;
  const int64_t inTile = row - int64_t(tileRow) * layout_.tileLength;
  for (uint32_t c = 0; c < layout_.tilesAcross; ++c) {
    uint32_t first = c * layout_.tileWidth;
    // The last tile is cut at the image edge: width 600 with 256-wide tiles gives runs of 256, 256
    // and 88.
    uint32_t count = std::min(layout_.tileWidth, layout_.width - first);
    out.push_back({tiles_.data() + size_t(c) * size_t(tileBytes_) + size_t(inTile * tileRowBytes_),
                   first, count});
  }
  return true;
}

}  // namespace Tessa
