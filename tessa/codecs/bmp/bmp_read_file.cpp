/*
 * Opens a bitmap file and turns its headers into a frame that describes the image and creates row
 * iterators. The read file opens the reader and collects the correlations; openFrame then checks
 * the header, and the frame's constructor loads the colour table and masks before the iterators
 * need them. Reader and damage record are held through shared pointers, but the correlations are
 * lent to the frame as a plain pointer, so the read file must outlive its frames.
 */
#include "tessa/codecs/bmp/bmp_read_file.h"

#include <cstring>

#include "tessa/codec/property.h"
#include "tessa/codecs/bmp/bmp_format_codec.h"
#include "tessa/codecs/bmp/bmp_properties.h"
#include "tessa/codecs/bmp/bmp_row_iterators.h"
#include "tessa/correlation/correlation.h"
#include "tessa/model/color_value.h"
#include "tessa/model/data_type.h"

using namespace Tessa;

BmpReadFile::BmpReadFile(const BmpFormatCodec* codec, const FileSpecifier& file, CompanionFileLocator* locator)
    : codec_(codec), file_(file), reader_(std::make_shared<ImageFileReader>()) {
  if (!reader_->open(file_)) {
    // A null reader_ is the mark of a failed open that numFrames and openFrame test.
    reader_.reset();
    return;
  }
  correlations_.reset(
      new CorrelationPropertySetIterator(CorrelationPropertySetIterator::kReading, codec, file_, locator));
  // An empty set is dropped so that frames get a null pointer and skip the correlation work.
  if (correlations_->count() == 0) correlations_.reset();
}

// Defined here because the unique_ptr needs the full CorrelationPropertySetIterator type to delete
// it, and the header only declares that class.
BmpReadFile::~BmpReadFile() = default;

ImageFormatCodec* BmpReadFile::codec() const { return const_cast<BmpFormatCodec*>(codec_); }

int32_t BmpReadFile::numFrames() const { return reader_ ? 1 : 0; }

ReadImageFileFrameInterface* BmpReadFile::openFrame(int32_t index) {
  if (!reader_ || index != 0) return nullptr;
  return BmpReadFileFrame::open(reader_, correlations_.get());
}

BmpReadFileFrame* BmpReadFileFrame::open(std::shared_ptr<const ImageFileReader> file,
                                         CorrelationPropertySetIterator* correlations) {
  BmpHeader header;
  const IdentifyResult result = readBmpHeader(*file, header).result;
  // A truncated file still gives a frame, since its header sizes are sound enough to read the rows
  // that exist.
  if (result != kReadable && result != kTruncated) return nullptr;
  auto* frame = new BmpReadFileFrame(std::move(file), header);
  if (correlations) {
    // The set is shared by the frames of this read file, and each open reads it again. An unknown
    // resolution of -1 is passed as -0.01, so kDensityNoUnit has to go with it.
    frame->correlations_ = correlations;
    // Pixels per metre are a hundred times pixels per centimetre.
    correlations->readAll(header.height, header.width, header.xPixelsPerMetre * 0.01,
                          header.yPixelsPerMetre * 0.01,
                          header.resolutionKnown() ? FormatCodecExternalCorrelation::kDensityPerCentimetre
                                                   : FormatCodecExternalCorrelation::kDensityNoUnit);
  }
  return frame;
}

BmpReadFileFrame::BmpReadFileFrame(std::shared_ptr<const ImageFileReader> file, const BmpHeader& header)
    : file_(std::move(file)), header_(header) {
  // Must come first: the bitonal and gray decisions below look at table_.
  readColourTable();
  const uint16_t bits = header_.bitCount;
  if (bits == 1) {
    colourKind_ = kColourBitonal;
    dataType_ = kDataType1Bit;
    // Bitonal rows carry 1 for dark pixels: pass the bits when entry 1 is
    // the darker one, invert them when entry 0 is.
    const uint8_t gray0 = grayOf(table_[0], table_[1], table_[2]);
    const uint8_t gray1 = grayOf(table_[3], table_[4], table_[5]);
    // With black as entry 0 and white as entry 1, gray0 is the smaller, so a stored 1 (white) is
    // delivered as 0. Equal entries leave the bits as stored.
    invertBits_ = gray0 < gray1;
  } else if (bits <= 8) {
    colourKind_ = tableIsGrayRamp() ? kColourGray : kColourPalette;
    dataType_ = kDataType8Bit;
  } else {
    colourKind_ = kColourRgb;
    dataType_ = kDataType32Bit;
  }
  if (bits == 16) readMasks();
}

void BmpReadFileFrame::readColourTable() {
  tableEntries_ = header_.tableEntries();
  if (tableEntries_ == 0) return;
  const int32_t entryBytes = header_.tableEntryBytes();
  // Sized for 256 entries of 4 bytes, as table_ is for 256 triples, so tableEntries() must not
  // exceed 256.
  uint8_t stored[4 * 256];
  // Entries the file lacks stay black.
  readAvailable(*file_, header_.tableOffset(), stored, int64_t(tableEntries_) * entryBytes);
  for (int32_t i = 0; i < tableEntries_; ++i) {
    // Entry 2 starts at byte 6 in a core table and at byte 8 in the others, whose fourth byte is
    // skipped.
    const uint8_t* entry = stored + i * entryBytes;  // blue, green, red
    table_[3 * i] = entry[2];
    table_[3 * i + 1] = entry[1];
    table_[3 * i + 2] = entry[0];
  }
}

void BmpReadFileFrame::readMasks() {
  if (!header_.bitFields()) {
    // Without bit fields 16-bit pixels are 5-5-5.
    masks_[0] = 0x7C00;
    masks_[1] = 0x03E0;
    masks_[2] = 0x001F;
    return;
  }
  // Headers of 52 bytes and more hold the masks themselves, at offset 54;
  // shorter ones are followed by them.
  const int64_t at = header_.headerSize >= 52 ? 54 : header_.tableOffset();
  // A 40-byte header gives 14 + 40 = 54 too, so both layouts meet at the same offset. Mask bytes
  // the file lacks read as zero.
  uint8_t stored[12];
  readAvailable(*file_, at, stored, sizeof stored);
  for (int c = 0; c < 3; ++c) masks_[c] = le32(stored + 4 * c);
}

bool BmpReadFileFrame::tableIsGrayRamp() const {
  // Gray when the table is the full ramp the delivered bytes stand for:
  // level i x 255 / (2^bits - 1) for entry i.
  const int32_t full = 1 << header_.bitCount;
  // A shortened table is treated as a palette even when its entries are gray. For 2 bits the full
  // ramp is 0, 85, 170, 255; for 4 bits it rises in steps of 17.
  if (tableEntries_ != full) return false;
  for (int32_t i = 0; i < full; ++i) {
    const int32_t level = i * 255 / (full - 1);
    if (table_[3 * i] != level || table_[3 * i + 1] != level || table_[3 * i + 2] != level) return false;
  }
  return true;
}

bool BmpReadFileFrame::supportsAccess(int32_t mode) const {
  return mode == kAccessSequentialRows || mode == kAccessRowsFromAnyRow;
}

void BmpReadFileFrame::getDimensions(int32_t& height, int32_t& width) const {
  height = header_.height;
  width = header_.width;
}

// Depths of 16, 24 and 32 all answer 24, although dataType() is the 32-bit type. Smaller depths
// answer the stored depth: a 4-bit file gives 4 while its rows are 8-bit data.
int32_t BmpReadFileFrame::bitsPerPixel() const { return header_.bitCount > 8 ? 24 : header_.bitCount; }

void BmpReadFileFrame::getPalette(int32_t count, uint8_t* triples) const {
  if (count <= 0 || !triples) return;
  // Triples beyond the table are left untouched: asking for 256 from a 16-entry table writes 48
  // bytes.
  std::memcpy(triples, table_, 3 * static_cast<size_t>(std::min(count, tableEntries_)));
}

// The model is not consulted; the stored bit count alone picks the iterator. A new depth needs a
// case here as well as a colour kind and data type in the constructor.
RowIteratorInterface* BmpReadFileFrame::createRowIterator(const DataModel&) {
  BmpRowIteratorUC* rows = nullptr;
  switch (header_.bitCount) {
    case 1: rows = new BmpRowIterator_1_1(file_, header_, invertBits_); break;
    case 2:
    case 4: rows = new BmpRowIterator_4_8(file_, header_, colourKind_ == kColourGray); break;
    case 8: rows = new BmpRowIterator_8_8(file_, header_); break;
    case 16: rows = new BmpRowIterator_bf16_32(file_, header_, masks_); break;
    case 24: rows = new BmpRowIterator_24_32(file_, header_); break;
    case 32: rows = new BmpRowIterator_32_32(file_, header_); break;
    default: return nullptr;
  }
  // Iterators of one frame report to the same record, which decodeDamage() exposes.
  rows->reportDamageTo(damage_);
  return rows;
}

// Gives a new object at each call, or null without a usable resolution. For example, 2835 pixels
// per metre become 28.35 per centimetre.
FormatCodecPropertyInterface* BmpReadFileFrame::density() const {
  if (!header_.resolutionKnown()) return nullptr;
  return new BmpDensityProperty(header_.xPixelsPerMetre * 0.01, header_.yPixelsPerMetre * 0.01);
}

FormatCodecPropertySetIterator* BmpReadFileFrame::properties() const {
  auto* set = new BmpPropertySetIterator();
  if (FormatCodecPropertyInterface* d = density()) set->adopt(d);
  if (correlations_) correlations_->addValidTo(*set);
  return set;
}

FormatCodecPropertyInterface* BmpReadFileFrame::property(const StringBuffer& name) const {
  // The empty name is turned away first, so it cannot match a name text that is itself empty.
  // Correlations are found by type, not by name.
  return !name.isEmpty() && textEquals(name, BmpDensityProperty::nameText()) ? density() : nullptr;
}

FormatCodecPropertyInterface* BmpReadFileFrame::property(int32_t type) const {
  if (type == kPropertyCorrelation) {
    FormatCodecCorrelation* c = correlations_ ? correlations_->firstValid() : nullptr;
    // The set keeps its own correlation; the caller gets a copy to own.
    return c ? c->clone() : nullptr;
  }
  return type == kPropertyDensity ? density() : nullptr;
}
