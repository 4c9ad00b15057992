/*
 * Opens a TIFF, lists the directories that count as frames, and hands out one object per frame
 * that answers for its layout, palette, properties and pixels. The file object fixes the file size
 * and directory list once; a new frame then reads its own layout. Pixels leave a frame through a
 * row iterator or as single decoded tiles, and both routes report lost data to one shared damage
 * record. A frame borrows the companion correlations, so the file object has to outlive it.
 */
#include "tessa/codecs/tiff/tiff_read_file.h"

#include <algorithm>
#include <cstring>

#include "tessa/codec/property.h"
#include "tessa/codecs/tiff/geotiff_correlation.h"
#include "tessa/codecs/tiff/tiff_codec.h"
#include "tessa/codecs/tiff/tiff_library.h"
#include "tessa/correlation/correlation.h"
#include "tessa/codecs/tiff/tiff_pixels.h"
#include "tessa/codecs/tiff/tiff_properties.h"
#include "tessa/codecs/tiff/tiff_row_iterator.h"
#include "tessa/codecs/tiff/tiff_row_source.h"
#include "tessa/model/data_type.h"
#include "tessa/rows/data_buffer.h"
#include "zelplatform/plain_files.h"

namespace Tessa {

namespace {
int64_t fileSizeOf(const std::string& path) {
  return zelplatform::regularFileSize(path);
}
}  // namespace

// An early return leaves directories_ empty, so the object still exists but reports zero frames.
// The correlations are set up before the size is checked, and so do not depend on the TIFF being
// readable.
TiffReadFile::TiffReadFile(TiffFormatCodec* codec, const FileSpecifier& file, CompanionFileLocator* locator)
    : codec_(codec), file_(file) {
  if (!file.isUsableLocalPath()) return;
  correlations_.reset(new CorrelationPropertySetIterator(CorrelationPropertySetIterator::kReading, codec,
                                                         file, locator));
  fileSize_ = fileSizeOf(file.path());
  if (fileSize_ < 0) return;
  std::unique_ptr<TiffHandle> h = TiffHandle::openRead(file.path());
  if (h) directories_ = countedDirectories(h->get(), codec->lzwSetting());
}

TiffReadFile::~TiffReadFile() = default;

ImageFormatCodec* TiffReadFile::codec() const { return codec_; }

ReadImageFileFrameInterface* TiffReadFile::openFrame(int32_t index) {
  if (index < 0 || index >= numFrames()) return nullptr;
  return TiffReadFileFrame::create(this, codec_, file_, fileSize_, directories_[size_t(index)],
                                   correlations_.get());
}

TiffReadFileFrame* TiffReadFileFrame::create(TiffReadFile* file, TiffFormatCodec* codec,
                                             const FileSpecifier& specifier, int64_t fileSize,
                                             tdir_t directory,
                                             CorrelationPropertySetIterator* correlations) {
  std::unique_ptr<TiffReadFileFrame> f(new TiffReadFileFrame);
  f->file_ = file;
  f->codec_ = codec;
  f->specifier_ = specifier;
  f->fileSize_ = fileSize;
  f->directory_ = directory;
  f->correlations_ = correlations;
  // A handle of its own lets this frame select its directory without moving the one another frame
  // is reading.
  f->handle_ = TiffHandle::openRead(specifier.path());
  if (!f->handle_ || !tiff().setDirectory(f->handle_->get(), directory)) return nullptr;
  f->layout_ = TiffLayout::read(f->handle_->get());
  if (!f->layout_.valid) return nullptr;
  f->geo_.reset(GeoTiffCorrelation::read(f->handle_->get(), f->layout_.width, f->layout_.height));
  if (correlations) correlations->readAll(int32_t(f->layout_.height), int32_t(f->layout_.width));
  // Ownership passes to the caller here; on the earlier failures the unique_ptr frees the
  // half-built frame and its handle.
  return f.release();
}

TiffReadFileFrame::~TiffReadFileFrame() = default;

void TiffReadFileFrame::getDimensions(int32_t& height, int32_t& width) const {
  height = static_cast<int32_t>(layout_.height);
  width = static_cast<int32_t>(layout_.width);
}

// Starting at any row needs strips and direct decoding. 16-bit data may be PackBits there, other
// data types must be uncompressed, so an 8-bit PackBits strip image offers sequential rows only.
bool TiffReadFileFrame::supportsAccess(int32_t mode) const {
  const TiffLayout& l = layout_;
  const bool direct = l.decode == TiffLayout::kDirect;
  switch (mode) {
    case kAccessSequentialRows: return true;
    case kAccessDirectTiles: return l.tiled && direct;
    case kAccessRowsFromAnyRow:
      if (l.tiled || !direct) return false;
      if (l.dataType == kDataType16Bit)
        return l.compression == COMPRESSION_NONE || l.compression == COMPRESSION_PACKBITS;
      return l.compression == COMPRESSION_NONE;
    default: return false;
  }
}

// A GeoTIFF placement decides the orientation when there is one. Otherwise the tag is renumbered:
// a tag of 6 gives 5, and the preset 1 makes an absent tag fall to the default, 0.
int32_t TiffReadFileFrame::orientation() const {
  if (geo_) return geo_->orientation();
  uint16_t o = 1;
  tiff().getField(handle_->get(), TIFFTAG_ORIENTATION, &o);
  switch (o) {
    case 2: return 1;
    case 3: return 3;
    case 4: return 2;
    case 5: return 4;
    case 6: return 5;
    case 7: return 7;
    case 8: return 6;
    default: return 0;
  }
}

void TiffReadFileFrame::getPalette(int32_t count, uint8_t* triples) const {
  const int32_t n = std::min(count, layout_.paletteCount);
  if (n <= 0 || !triples) return;
  // TIFF colour maps are 16 bits wide, but some files fill them with 8-bit values. The whole map
  // is examined, not just the n entries asked for, so the scale cannot change with count: one
  // entry of 65535 sets the shift to 8 and yields 255, while a map that peaks at 200 is copied as
  // it is.
  bool lowBytes = true;
  for (int32_t i = 0; i < layout_.paletteCount; ++i)
    if (layout_.red[size_t(i)] > 255 || layout_.green[size_t(i)] > 255 || layout_.blue[size_t(i)] > 255)
      lowBytes = false;
  const int shift = lowBytes ? 0 : 8;
  for (int32_t i = 0; i < n; ++i) {
    triples[3 * i] = static_cast<uint8_t>(layout_.red[size_t(i)] >> shift);
    triples[3 * i + 1] = static_cast<uint8_t>(layout_.green[size_t(i)] >> shift);
    triples[3 * i + 2] = static_cast<uint8_t>(layout_.blue[size_t(i)] >> shift);
  }
}

RowIteratorInterface* TiffReadFileFrame::createRowIterator(const DataModel&) {
  // Sharing damaged_ makes rows lost by the iterator show up in this frame's isDamaged(), and
  // keeps the record alive if the frame goes first.
  return TiffRowIterator::create(specifier_.path(), directory_, fileSize_, damaged_);
}

int32_t TiffReadFileFrame::tileSize() const {
  // 0 stands for strips and for tiles that are not square.
  return layout_.tiled && layout_.tileWidth == layout_.tileLength ? int32_t(layout_.tileWidth) : 0;
}

bool TiffReadFileFrame::readTile(int32_t tileRow, int32_t tileColumn, DataBuffer& buffer) {
  if (!supportsAccess(kAccessDirectTiles) || tileRow < 0 || tileColumn < 0) return false;
  if (!tiles_) {
    tiles_ = TiffTileSource::create(handle_->get(), layout_);
    if (!tiles_) return false;
  }
  TiffPixelConverter converter(layout_, false);
  // Tile rows lie at the aligned row size of the tile width, as images
  // keep their tiles.
  const int64_t outRow = alignedRowBytes(layout_.tileWidth, layout_.dataType);
  if (outRow <= 0) return false;
  if (outRow * int64_t(layout_.tileLength) > int64_t(buffer.size())) return false;
  std::vector<uint8_t> tile;
  // Decoding goes to a scratch tile, so on failure the caller's buffer is still untouched. The
  // loss is booked at the tile's first image row: tile row 2 with a length of 256 gives row 512.
  if (!tiles_->readTile(uint32_t(tileRow), uint32_t(tileColumn), tile)) {
    damaged_->lose(int64_t(tileRow) * layout_.tileLength);
    return false;
  }
  std::memset(buffer.data(), 0, static_cast<size_t>(outRow * layout_.tileLength));
  for (uint32_t k = 0; k < layout_.tileLength; ++k)
    converter.convert(tile.data() + size_t(k) * size_t(tiles_->tileRowBytes()), 0, layout_.tileWidth,
                      buffer.data() + size_t(k) * size_t(outRow), 0);
  return true;
}

void TiffReadFileFrame::addCorrelations(FormatCodecPropertySetIterator& set) const {
  if (geo_ && geo_->isValid()) set.add(*geo_);
  if (!correlations_) return;
  for (int32_t i = 0; i < correlations_->count(); ++i) {
    auto* c = dynamic_cast<FormatCodecCorrelation*>(correlations_->at(i));
    if (c && c->isValid()) set.add(*c);
  }
}

FormatCodecPropertySetIterator* TiffReadFileFrame::properties() const {
  auto* set = new FormatCodecPropertySetIterator();
  buildProperties(*set);
  return set;
}

FormatCodecPropertyInterface* TiffReadFileFrame::property(const StringBuffer& name) const {
  const uint32_t tag = TiffFormatCodec::privateTagFromName(name);
  // TIFF tags are 16-bit numbers, so a larger one in a private tag name yields null without a
  // lookup.
  if (tag > 0) return tag <= 65535 ? TiffPrivateTag::read(handle_->get(), tag) : nullptr;
  FormatCodecPropertySetIterator set;
  buildProperties(set);
  FormatCodecPropertyInterface* p = set.findByName(name);
  // The set dies with this call, so the caller gets a clone.
  return p ? p->clone() : nullptr;
}

FormatCodecPropertyInterface* TiffReadFileFrame::property(int32_t type) const {
  FormatCodecPropertySetIterator set;
  buildProperties(set);
  FormatCodecPropertyInterface* p = set.findByType(type);
  return p ? p->clone() : nullptr;
}

}  // namespace Tessa
