/*
 * Turns the settings, properties and rows of one output frame into libtiff tags and encoded strips
 * or tiles. Size, colour kind and bit counts come first, because the first palette, property or
 * write call freezes the basic tags. Properties then write further tags and leave choices behind,
 * such as tiling, compression and photometric, that the row code obeys. Each row is copied from
 * the iterator, reshaped in place to the stored sample layout, and written directly or gathered
 * into tiles. Correlations become GeoTIFF tags at once or companion files after the directory is
 * written.
 */
#include <algorithm>
#include <cstring>

#include "tessa/codec/property_values.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/codecs/tiff/geotiff_correlation.h"
#include "tessa/codecs/tiff/tiff_codec.h"
#include "tessa/codecs/tiff/tiff_library.h"
#include "tessa/correlation/correlation.h"
#include "tessa/session/exceptions.h"
#include "tessa/codecs/tiff/tiff_properties.h"
#include "tessa/codecs/tiff/tiff_write_file.h"
#include "tessa/model/data_type.h"
#include "tessa/rows/data_buffer.h"
#include "tessa/support/checked.h"

namespace Tessa {

namespace {

// Aims at strips of about 16 KB: divisor is the row size in 16-bit units, and 8192 units fill a
// strip. With 8 bits and width 1000, divisor is 500 and m is 16, so a height of 600 gets 16 rows
// per strip. A height of 40 would make fewer than three full strips and falls back to 1, as do
// very narrow and very wide rows.
int32_t defaultRowsPerStrip(int32_t bits, int32_t width, int32_t height) {
  int64_t divisor = int64_t(bits) * width / 16;
  if (divisor <= 0) return 1;
  int64_t m = 8192 / divisor;
  if (m <= 0 || height / m < 3) return 1;
  return static_cast<int32_t>(m);
}

// Deeper pixels get smaller tiles: 128 x 128 at 32 bits takes 65536 bytes, the same as 256 x 256
// at 8 bits.
int32_t defaultTile(int32_t bits) {
  if (bits == 1) return 512;
  if (bits >= 24) return 128;
  return 256;
}

// Packs one byte per sample into `bits`-bit samples, first sample in the
// high bits; `shift` drops low bits of each value first.
void packRow(uint8_t* row, int64_t width, int32_t bits, int32_t shift) {
  // bits has to be 1, 2 or 4, as the callers ensure, so that a sample never straddles two bytes
  // and the shift below stays non-negative.
  const uint32_t mask = (1u << bits) - 1;
  int64_t outBytes = (width * bits + 7) / 8;
  std::vector<uint8_t> out(static_cast<size_t>(outBytes), 0);
  for (int64_t i = 0; i < width; ++i) {
    uint32_t v = (uint32_t(row[i]) >> shift) & mask;
    int64_t bit = i * bits;
    // With 2 bits and shift 6, the bytes 255, 64, 128, 0 become 3, 1, 2, 0 and land at bit offsets
    // 0, 2, 4 and 6, giving the single byte 216.
    out[size_t(bit >> 3)] |= static_cast<uint8_t>(v << (8 - bits - (bit & 7)));
  }
  std::memcpy(row, out.data(), out.size());
}

}  // namespace

// The handle is borrowed from the write file, so the frame must not be used once that file has
// closed it.
TiffWriteFileFrame::TiffWriteFileFrame(TiffFormatCodec* codec, TiffHandle* handle,
                                       const FileSpecifier& file)
    : codec_(codec),
      handle_(handle),
      file_(file),
      companions_(new CorrelationPropertySetIterator(CorrelationPropertySetIterator::kWriting, codec,
                                                     file, nullptr)) {}

TiffWriteFileFrame::~TiffWriteFileFrame() = default;

void TiffWriteFileFrame::setSize(int32_t height, int32_t width) {
  height_ = height;
  width_ = width;
  // A negative size is clamped to 0 in the tag only; the members keep the value given.
  tiff().setField(handle_->get(), TIFFTAG_IMAGEWIDTH, uint32_t(std::max(width, 0)));
  tiff().setField(handle_->get(), TIFFTAG_IMAGELENGTH, uint32_t(std::max(height, 0)));
}

void TiffWriteFileFrame::setColourKind(int32_t kind) {
  colourKind_ = kind;
  // Correlations accepted so far are dropped when the colour kind is set, so the kind belongs
  // before addProperty().
  accepted_ = FormatCodecPropertySetIterator();
}

// Widths with no packed form are stored as 8 bits: a palette image using 3 bits gets 8, one using
// 4 gets 4. Gray does not offer 1 bit, so there 1 also gives 8.
int32_t TiffWriteFileFrame::bitsPerSampleWritten() const {
  switch (colourKind_) {
    case kColourNone: return bitsPerPixel_;
    case kColourRgb: return 8;
    case kColourPalette:
      return bitsUsed_ == 1 || bitsUsed_ == 2 || bitsUsed_ == 4 ? bitsUsed_ : 8;
    case kColourGray: return bitsUsed_ == 2 || bitsUsed_ == 4 ? bitsUsed_ : 8;
    default: return 1;
  }
}

// Runs once and remembers the outcome, so whichever caller comes first fixes the tags from the
// members as they are then. Later changes to the colour kind or bit counts do not rewrite them.
bool TiffWriteFileFrame::writeBasicTags() const {
  if (basicWritten_) return basicOk_;
  basicWritten_ = true;
  TIFF* tif = handle_->get();
  bool ok = tiff().setField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == 1;
  const uint16_t bps = static_cast<uint16_t>(bitsPerSampleWritten());
  switch (colourKind_) {
    case kColourNone:
      ok = ok && tiff().setField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK) &&
           tiff().setField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1)) &&
           tiff().setField(tif, TIFFTAG_BITSPERSAMPLE, bps);
      // 32-bit samples are declared floating point. Narrower ones that leave bits unused get a
      // value range instead: 12 bits used of 16 give a maximum of 4095. The limit of 16 keeps that
      // maximum within a uint16_t.
      if (bitsPerPixel_ == 32) {
        ok = ok && tiff().setField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
      } else if (bitsUsed_ > 0 && bitsUsed_ < bitsPerPixel_ && bitsUsed_ <= 16) {
        // The largest value of n bits, which a reader turns back into n.
        const uint16_t maxValue = static_cast<uint16_t>((1u << bitsUsed_) - 1);
        ok = ok && tiff().setField(tif, TIFFTAG_MINSAMPLEVALUE, uint16_t(0)) &&
             tiff().setField(tif, TIFFTAG_MAXSAMPLEVALUE, maxValue) &&
             tiff().setField(tif, TIFFTAG_SMINSAMPLEVALUE, 0.0) &&
             tiff().setField(tif, TIFFTAG_SMAXSAMPLEVALUE, double(maxValue));
      }
      break;
    case kColourRgb: {
      // Alpha is decided here only if 32 bits were set beforehand; a transparency property added
      // later goes through addProperty() instead.
      const bool alpha = bitsUsed_ == 32;
      ok = ok && tiff().setField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
           tiff().setField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(alpha ? 4 : 3)) &&
           tiff().setField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
      if (alpha) {
        uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        ok = ok && tiff().setField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
      }
      break;
    }
    case kColourPalette:
      ok = ok && tiff().setField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE) &&
           tiff().setField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1)) &&
           tiff().setField(tif, TIFFTAG_BITSPERSAMPLE, bps);
      break;
    case kColourGray:
      ok = ok && tiff().setField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK) &&
           tiff().setField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1)) &&
           tiff().setField(tif, TIFFTAG_BITSPERSAMPLE, bps);
      break;
    case kColourBitonal:
      // Bitonal starts as min-is-white, matching rows whose set bits are black; prepareRow()
      // inverts them if a property picks min-is-black.
      ok = ok && tiff().setField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE) &&
           tiff().setField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1)) &&
           tiff().setField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(1));
      break;
    default:
      ok = false;
  }
  basicOk_ = ok;
  return ok;
}

void TiffWriteFileFrame::setPalette(const uint8_t* triples) {
  // Freezes BitsPerSample first, since the map length below depends on it. The palette count must
  // also be set by now, or the map is all zeros.
  writeBasicTags();
  if (colourKind_ != kColourPalette || !triples) return;
  // A full map for the BitsPerSample written, as libtiff reads it.
  const size_t n = size_t(1) << bitsPerSampleWritten();
  // Ten colours at 8 bits still make three arrays of 256 entries, the last 246 of them zero.
  std::vector<uint16_t> r(n, 0), g(n, 0), b(n, 0);
  const size_t given = std::min<size_t>(n, size_t(std::max(paletteCount_, 0)));
  for (size_t i = 0; i < given; ++i) {
    // Multiplying by 257 spreads 0..255 over the full 16-bit range: 255 becomes 65535 and 128
    // becomes 32896, which a shift by 8 turns back into 128.
    r[i] = uint16_t(triples[3 * i] * 257);
    g[i] = uint16_t(triples[3 * i + 1] * 257);
    b[i] = uint16_t(triples[3 * i + 2] * 257);
  }
  tiff().setField(handle_->get(), TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
}

void TiffWriteFileFrame::buildDefaults(FormatCodecPropertySetIterator& set) const {
  // RGB goes by the bits used, which tell 24 from 32 with alpha; the other kinds go by the stored
  // pixel size.
  const int32_t bits = colourKind_ == kColourRgb ? bitsUsed_ : bitsPerPixel_;
  set.adopt(new TiffDensity(1.0, 1.0, FormatCodecDensity::kPerInch));
  if (colourKind_ == kColourRgb) set.adopt(new TiffTransparency());
  if (colourKind_ == kColourGray || colourKind_ == kColourBitonal)
    set.adopt(new TiffPhotometricInterpretation(colourKind_ == kColourBitonal ? 0 : 1));
  const bool jpeg = colourKind_ == kColourRgb || (colourKind_ == kColourGray && bitsPerSampleWritten() == 8);
  auto* compression = new TiffCompression(colourKind_ == kColourGray ? 8 : bits, jpeg, false,
                                          codec_->lzwMode() == 2);
  compression->select(-1);
  set.adopt(compression);
  const int32_t rows = defaultRowsPerStrip(std::max(bits, 1), width_, height_);
  const int32_t tile = defaultTile(bits);
  // 16-bit images default to strips, in line with addProperty(), which turns a request for 16-bit
  // tiles into strips.
  auto* organization = new TiffDataOrganization(bits == 16 ? TiffDataOrganization::kStrips
                                                           : TiffDataOrganization::kTiles,
                                                bits, tile, tile, rows);
  organization->setDefaults(tile, rows);
  set.adopt(organization);
  if (colourKind_ == kColourBitonal) set.adopt(new TiffFillOrder(0));
  // The two arrays run in parallel: entry i of one belongs to entry i of the other, so a change in
  // order or length must be made in both, and in the loop.
  const int32_t textIds[8] = {14147, 14149, 14151, 14153, 14155, 14157, 14159, 14161};
  const uint32_t tags[8] = {TIFFTAG_ARTIST, TIFFTAG_COPYRIGHT, TIFFTAG_HOSTCOMPUTER, TIFFTAG_IMAGEDESCRIPTION,
                            TIFFTAG_MAKE,   TIFFTAG_MODEL,     TIFFTAG_SOFTWARE,     TIFFTAG_DATETIME};
  for (int i = 0; i < 8; ++i) set.adopt(new TiffText(textIds[i], tags[i], StringBuffer::fromText("")));
  if (colourKind_ == kColourGray) set.adopt(new TiffGrayResponseCurve({}, 100));
  set.adopt(new TiffSampleFormatProperty(colourKind_ == kColourNone && bitsPerPixel_ == 32 ? 2 : 0));
  set.adopt(new TiffAssociation(3));
  for (int32_t i = 0; i < companions_->count(); ++i) set.add(*companions_->at(i));
}

FormatCodecPropertySetIterator* TiffWriteFileFrame::defaultProperties() const {
  writeBasicTags();
  auto* set = new FormatCodecPropertySetIterator();
  buildDefaults(*set);
  return set;
}

FormatCodecPropertyInterface* TiffWriteFileFrame::createProperty(const StringBuffer& name) const {
  writeBasicTags();
  FormatCodecPropertySetIterator set;
  buildDefaults(set);
  FormatCodecPropertyInterface* p = set.findByName(name);
  // The local set owns what it found, so only a clone can leave this function.
  return p ? p->clone() : nullptr;
}

FormatCodecPropertyInterface* TiffWriteFileFrame::createProperty(int32_t type) const {
  writeBasicTags();
  FormatCodecPropertySetIterator set;
  buildDefaults(set);
  FormatCodecPropertyInterface* p = set.findByType(type);
  return p ? p->clone() : nullptr;
}

// Handles a property by its first matching class, so the order of tests matters: those needing
// checks or leaving state behind come before the general TiffProperty case, and format-neutral
// density and sample format are rebuilt as TIFF properties last. False means refused; true can
// also mean there was nothing to write.
bool TiffWriteFileFrame::addProperty(const FormatCodecPropertyInterface& property) {
  writeBasicTags();
  TIFF* tif = handle_->get();
  if (property.type() == kPropertyCorrelation) return addCorrelation(property);
  if (auto* org = dynamic_cast<const TiffDataOrganization*>(&property)) {
    // Works on a copy because the property is const and its organization may have to change.
    TiffDataOrganization copy(*org);
    if (copy.organization() == TiffDataOrganization::kTiles && bitsPerSampleWritten() == 16)
      copy.setOrganization(TiffDataOrganization::kStrips);
    // libtiff's fax coders work on strips only.
    const bool fax = compressionCode_ >= 1 && compressionCode_ <= 4;
    // Tiles and fax compression exclude each other whichever arrives first: this test uses the
    // compression already chosen, and the compression branch tests tiled_.
    if (copy.organization() == TiffDataOrganization::kTiles && fax) return false;
    tiled_ = copy.organization() == TiffDataOrganization::kTiles;
    return copy.writeTags(tif);
  }
  if (auto* t = dynamic_cast<const FormatCodecTransparency*>(&property)) {
    if (colourKind_ != kColourRgb || bitsUsed_ < 24 || t->isAlphaIgnored()) return true;
    // Raising bitsUsed_ to 32 makes prepareRow() keep the fourth byte of each pixel, in step with
    // the tags written next.
    bitsUsed_ = 32;
    return TiffTransparency().writeTags(tif);
  }
  if (dynamic_cast<const TiffGrayResponseCurve*>(&property)) return false;
  if (auto* p = dynamic_cast<const TiffPhotometricInterpretation*>(&property)) {
    if (colourKind_ != kColourGray && colourKind_ != kColourBitonal) return false;
    // Remembered so that prepareRow() can invert the samples to suit the tag.
    photometricChoice_ = p->selected();
    return p->writeTags(tif);
  }
  if (auto* c = dynamic_cast<const TiffCompression*>(&property)) {
    const int32_t code = c->selectedCode();
    const bool eightBitSamples = colourKind_ == kColourRgb ||
                                 (colourKind_ == kColourGray && bitsPerSampleWritten() == 8);
    // Codes 7 and 8 are the ones writeRows() treats as JPEG; they are accepted for 8-bit samples
    // only, so 4-bit gray is refused.
    if ((code == 7 || code == 8) && !eightBitSamples) return false;
    if (code >= 1 && code <= 4 && (colourKind_ != kColourBitonal || tiled_)) return false;
    if (code == 5 && codec_->lzwMode() != 2) return false;
    // Set only after the checks, so a refused compression leaves the earlier choice in force for
    // writeRows().
    compressionCode_ = code;
    return c->writeTags(tif);
  }
  if (auto* tp = dynamic_cast<const TiffProperty*>(&property)) return tp->writeTags(tif);
  if (auto* d = dynamic_cast<const FormatCodecDensity*>(&property))
    return TiffDensity(d->xResolution(), d->yResolution(), d->unit()).writeTags(tif);
  if (auto* s = dynamic_cast<const FormatCodecSampleFormatProperty*>(&property))
    return TiffSampleFormatProperty(s->value()).writeTags(tif);
  return false;
}

bool TiffWriteFileFrame::addCorrelation(const FormatCodecPropertyInterface& property) {
  auto* c = dynamic_cast<const FormatCodecCorrelation*>(&property);
  if (!c || !c->isValid()) return false;
  // A GeoTIFF placement goes straight into the directory's tags, and only these two kinds are
  // accepted; everything else becomes a file written later.
  if (auto* geo = dynamic_cast<const GeoTiffCorrelation*>(c)) {
    if (geo->kind() != GeoTiffCorrelation::kTiePointAndScale &&
        geo->kind() != GeoTiffCorrelation::kTransformation)
      return false;
    return geo->writeTags(handle_->get());
  }
  // Companion files go beside the output, not beside the image they came
  // from; a placement of another kind is written as a world file.
  std::unique_ptr<FormatCodecExternalCorrelation> out;
  // An external correlation is cloned to keep its own file format, and the caller's object stays
  // unchanged.
  if (auto* e = dynamic_cast<const FormatCodecExternalCorrelation*>(c))
    out.reset(static_cast<FormatCodecExternalCorrelation*>(e->clone()));
  else
    out.reset(new FormatCodecWorldCorrelation(file_));
  out->copyPlacement(*c);
  out->retarget(file_);
  // accepted_ takes ownership and holds the correlation until writeCompanions() runs.
  accepted_.adopt(out.release());
  return true;
}

bool TiffWriteFileFrame::writeCompanions(CompanionFilesWritten& written, std::string& error) {
  try {
    // Files created are recorded in written, so the write file can remove them if this or a later
    // step fails.
    writeCompanionFiles(accepted_, file_, height_, width_, bitsUsed_, &written);
  } catch (TESSAException* e) {
    // The exception is thrown as a pointer, so the handler has to free it; the unique_ptr does so
    // after the text is copied.
    std::unique_ptr<TESSAException> owned(e);
    error = "a companion file beside it cannot be written: " + e->text();
    return false;
  }
  return true;
}

void TiffWriteFileFrame::prepareRow(uint8_t* row) const {
  const int32_t bps = bitsPerSampleWritten();
  switch (colourKind_) {
    case kColourRgb:
      // Rows arrive with 4 bytes per pixel and lose the fourth unless alpha is stored. Going left
      // to right is essential, as targets never pass their sources; pixel 1 moves from bytes 4..6
      // to 3..5, an overlap that needs memmove.
      if (bitsUsed_ != 32)
        for (int64_t i = 0; i < width_; ++i) std::memmove(row + 3 * i, row + 4 * i, 3);
      break;
    case kColourPalette:
      // No shift here: palette indexes are numbers, not intensities, so index 5 stays 5 when
      // packed into 4 bits.
      if (bps < 8) packRow(row, width_, bps, 0);
      break;
    case kColourGray:
      // Inversion works on full bytes and so precedes packing: at 4 bits, level 200 becomes 55 and
      // is stored as 3.
      if (photometricChoice_ == 0)
        for (int64_t i = 0; i < width_; ++i) row[i] = static_cast<uint8_t>(255 - row[i]);
      // Gray levels keep their high bits, as the reader spreads n-bit
      // samples over 0..255.
      if (bps < 8) packRow(row, width_, bps, 8 - bps);
      break;
    case kColourBitonal:
      // Whole bytes are flipped, including the unused bits at the end of the last one.
      if (photometricChoice_ == 1)
        for (int64_t i = 0; i < (width_ + 7) / 8; ++i) row[i] = static_cast<uint8_t>(~row[i]);
      break;
    default:
      break;
  }
}

bool TiffWriteFileFrame::writeRows(RowIteratorInterface& rows) {
  TIFF* tif = handle_->get();
  // Rows per strip are rounded up, for example from 20 to 24. The value uint32_t(-1) means one
  // strip for the whole image and is left alone.
  if (compressionCode_ == 7 || compressionCode_ == 8) {
    uint32_t rps = 0;
    // JPEG strips hold whole 8-row blocks.
    if (!tiled_ && tiff().getField(tif, TIFFTAG_ROWSPERSTRIP, &rps) && rps != uint32_t(-1) && rps % 8)
      tiff().setField(tif, TIFFTAG_ROWSPERSTRIP, (rps + 7) / 8 * 8);
  }
  if (tiled_) return writeTiles(rows);
  const int64_t stored = static_cast<int64_t>(tiff().scanlineSize64(tif));
  const int64_t model = alignedRowBytes(width_, colourKind_ == kColourRgb ? kDataType32Bit
                                                 : colourKind_ == kColourBitonal ? kDataType1Bit
                                                 : colourKind_ == kColourNone && bitsPerPixel_ == 16
                                                     ? kDataType16Bit
                                                 : colourKind_ == kColourNone ? kDataType32Bit
                                                                               : kDataType8Bit);
  // The buffer must hold the row both as delivered and as stored. At 24-bit RGB and width 100 the
  // stored row is 300 bytes, but the iterator delivers at least 400 before prepareRow() shrinks
  // it.
  const int64_t bytes = std::max<int64_t>({stored, model, rows.rowBytes()});
  if (stored <= 0 || bytes > kTiffMaxSingleAlloc) return false;
  DataBuffer buffer(static_cast<int32_t>(bytes));
  rows.start();
  bool ok = true;
  for (int32_t i = 0; i < height_ && ok; ++i) {
    // Cleared for every row, because prepareRow() changed the contents and copyRow() may fill
    // fewer bytes.
    std::memset(buffer.data(), 0, static_cast<size_t>(bytes));
    rows.copyRow(buffer);
    prepareRow(buffer.data());
    ok = tiff().writeScanline(tif, buffer.data(), uint32_t(i), 0) == 1;
    rows.next();
  }
  // Reached after a failed scanline too, so the iterator is finished either way.
  rows.finish();
  return ok;
}

bool TiffWriteFileFrame::writeTiles(RowIteratorInterface& rows) {
  TIFF* tif = handle_->get();
  uint32_t tileWidth = 0, tileLength = 0;
  tiff().getField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
  tiff().getField(tif, TIFFTAG_TILELENGTH, &tileLength);
  // The tile size must already be in the tags, written by the organization property; without it
  // there is nothing to divide the rows by.
  if (tileWidth == 0 || tileLength == 0) return false;
  const int64_t tileBytes = static_cast<int64_t>(tiff().tileSize64(tif));
  const int64_t tileRowBytes = static_cast<int64_t>(tiff().tileRowSize64(tif));
  const int64_t rowBytes = static_cast<int64_t>(tiff().scanlineSize64(tif));
  // Rounds up, so a width of 1000 with 256-pixel tiles needs 4 across. The buffer below holds just
  // one such row of tiles, not the image.
  const int64_t across = (int64_t(width_) + tileWidth - 1) / tileWidth;
  int64_t all = 0;
  if (tileBytes <= 0 || tileRowBytes <= 0 || !checkedMul(tileBytes, across, all) ||
      all > kTiffMaxSingleAlloc)
    return false;
  std::vector<uint8_t> tiles(static_cast<size_t>(all), 0);
  // Four bytes per pixel leave room for RGB rows as delivered, before they are reduced to three.
  const int64_t bytes = std::max<int64_t>({rowBytes, int64_t(4) * width_ + 8, rows.rowBytes()});
  DataBuffer buffer(static_cast<int32_t>(bytes));
  uint32_t tileRow = 0, inTile = 0;
  bool ok = true;
  // Writes the gathered row of tiles and clears it, so that a shorter last row of tiles is padded
  // with zeros rather than old pixels.
  auto flush = [&]() {
    for (int64_t c = 0; c < across && ok; ++c) {
      // libtiff finds the tile number from the pixel position of its top left corner.
      uint32_t index = tiff().computeTile(tif, uint32_t(c) * tileWidth, tileRow * tileLength, 0, 0);
      ok = tiff().writeEncodedTile(tif, index, tiles.data() + c * tileBytes, tileBytes) != -1;
    }
    std::fill(tiles.begin(), tiles.end(), 0);
    ++tileRow;
    inTile = 0;
  };
  rows.start();
  for (int32_t i = 0; i < height_ && ok; ++i) {
    std::memset(buffer.data(), 0, static_cast<size_t>(bytes));
    rows.copyRow(buffer);
    prepareRow(buffer.data());
    for (int64_t c = 0; c < across; ++c) {
      // Cuts the row into tile pieces by bytes. For 1000 pixels of 8 bits, tile 3 starts at byte
      // 768 and gets 232 bytes; its other 24 stay zero. TIFF tile widths are multiples of 16, so
      // pieces start on whole bytes even at 1 bit.
      int64_t from = c * tileRowBytes;
      int64_t n = std::min(tileRowBytes, rowBytes - from);
      if (n > 0) std::memcpy(tiles.data() + c * tileBytes + inTile * tileRowBytes, buffer.data() + from, size_t(n));
    }
    if (++inTile == tileLength) flush();
    rows.next();
  }
  // Writes the rows left over: 600 rows with a tile length of 256 flush twice in the loop and
  // leave 88 for here.
  if (ok && inTile > 0) flush();
  rows.finish();
  return ok;
}

}  // namespace Tessa
