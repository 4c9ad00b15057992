/*
 * Opens the single frame of a PCX file and works out its colours. The read file collects the
 * companion correlations and lends them to the frame, which checks the header, builds its colour
 * table and passes image size and density on to them. Row iterators are then chosen by bit depth,
 * and they share one damage record with the frame. Since the frame only borrows the correlations,
 * the read file has to outlive it.
 */
#include "tessa/codecs/pcx/pcx_read_file.h"

#include <cstring>

#include "tessa/codec/property.h"
#include "tessa/codecs/pcx/pcx_format_codec.h"
#include "tessa/codecs/pcx/pcx_properties.h"
#include "tessa/codecs/pcx/pcx_row_iterators.h"
#include "tessa/correlation/correlation.h"
#include "tessa/model/data_type.h"

using namespace Tessa;

PcxReadFile::PcxReadFile(const PcxFormatCodec* codec, const FileSpecifier& file, CompanionFileLocator* locator)
    : codec_(codec), file_(file) {
  correlations_.reset(
      new CorrelationPropertySetIterator(CorrelationPropertySetIterator::kReading, codec, file_, locator));
  // An empty set is dropped, so a null pointer is the one sign for no correlations.
  if (correlations_->count() == 0) correlations_.reset();
}

PcxReadFile::~PcxReadFile() = default;

ImageFormatCodec* PcxReadFile::codec() const { return const_cast<PcxFormatCodec*>(codec_); }

ReadImageFileFrameInterface* PcxReadFile::openFrame(int32_t index) {
  return index == 0 ? PcxReadFileFrame::open(file_, correlations_.get()) : nullptr;
}

PcxReadFileFrame* PcxReadFileFrame::open(const FileSpecifier& file, CorrelationPropertySetIterator* correlations) {
  ImageFileReader reader;
  PcxHeader header;
  if (!reader.open(file) || readPcxHeader(reader, header).result != kReadable) return nullptr;
  auto* frame = new PcxReadFileFrame(file, header);
  frame->readTable(reader);
  if (correlations) {
    frame->correlations_ = correlations;
    int32_t height = 0, width = 0;
    frame->getDimensions(height, width);
    // Without a known resolution the raw header values are still passed, but marked as having no
    // unit.
    correlations->readAll(height, width, header.xDpi, header.yDpi,
                          header.resolutionKnown() ? FormatCodecExternalCorrelation::kDensityPerInch
                                                   : FormatCodecExternalCorrelation::kDensityNoUnit);
  }
  return frame;
}

PcxReadFileFrame::PcxReadFileFrame(const FileSpecifier& file, const PcxHeader& header)
    : file_(file), header_(header) {}

// Called once by open(), before the frame is handed out, because colour kind, data type and table
// are all settled here.
void PcxReadFileFrame::readTable(const ImageFileReader& reader) {
  const int32_t depth = header_.depth();
  // RGB has no table: tableEntries_ stays 0, so paletteCount() is 0 and getPalette() copies no
  // bytes.
  if (depth == 24) {
    colourKind_ = kColourRgb;
    dataType_ = kDataType32Bit;
    return;
  }
  std::memcpy(table_, header_.headerColours, sizeof header_.headerColours);
  if (depth == 1) {
    colourKind_ = kColourBitonal;
    dataType_ = kDataType1Bit;
    tableEntries_ = 2;
    // Two equal entries are made to differ by lowering each byte of the second by one. The byte
    // wraps, so 0 becomes 255 and two black entries turn into black and white, while 255 becomes
    // 254.
    if (std::memcmp(table_, table_ + 3, 3) == 0)
      for (int c = 3; c < 6; ++c) table_[c] = static_cast<uint8_t>(table_[c] - 1);
    return;
  }
  // Both 4-bit and 8-bit pixels are delivered as bytes; only the number of entries differs, 16 or
  // 256.
  dataType_ = kDataType8Bit;
  tableEntries_ = 1 << depth;
  if (depth == 8 && header_.version == 5) {
    // The 256-colour table counts only behind its marker byte 12, wholly
    // past the header. Without it, entries past the 16 header colours are
    // black.
    const int64_t markerAt = reader.size() - kPcxTableBytes - 1;
    uint8_t marker = 0;
    // Read into a local buffer first, so a failed read leaves the header colours in table_ intact.
    uint8_t table[kPcxTableBytes];
    if (markerAt >= kPcxHeaderBytes && reader.readAt(markerAt, &marker, 1) && marker == kPcxTableMarker &&
        reader.readAt(markerAt + 1, table, kPcxTableBytes)) {
      std::memcpy(table_, table, kPcxTableBytes);
      fullTableRead_ = true;
    }
  }
  colourKind_ = header_.paletteInfo == 2 || tableIsGrayRamp() ? kColourGray : kColourPalette;
}

bool PcxReadFileFrame::tableIsGrayRamp() const {
  // Entry i holds the level the delivered byte i stands for: i for 8
  // bits, i x 17 for 16 colours.
  const int32_t step = 255 / (tableEntries_ - 1);
  for (int32_t i = 0; i < tableEntries_; ++i) {
    const int32_t level = i * step;
    if (table_[3 * i] != level || table_[3 * i + 1] != level || table_[3 * i + 2] != level) return false;
  }
  return true;
}

void PcxReadFileFrame::getDimensions(int32_t& height, int32_t& width) const {
  height = header_.height;
  width = header_.width;
}

// This is the depth in the file, so a 16-colour image says 4 although its rows hold a byte per
// pixel.
int32_t PcxReadFileFrame::bitsPerPixel() const { return header_.depth() == 24 ? 24 : header_.depth(); }

void PcxReadFileFrame::getPalette(int32_t count, uint8_t* triples) const {
  if (count <= 0 || !triples) return;
  // A count above the table size is cut to it: asking for 300 of 16 entries copies 48 bytes and
  // leaves the rest of the buffer untouched.
  std::memcpy(triples, table_, 3 * static_cast<size_t>(std::min(count, tableEntries_)));
}

// The model is ignored; depth and colour kind decide the iterator.
RowIteratorInterface* PcxReadFileFrame::createRowIterator(const DataModel&) {
  const bool gray = colourKind_ == kColourGray;
  PcxRowIteratorUC* rows = nullptr;
  switch (header_.depth()) {
    case 1: rows = new PcxRowIterator_1_1(file_, header_); break;
    case 4: rows = new PcxRowIterator_4_8(file_, header_, gray); break;
    // The table is passed only when it was read from the end of the file.
    case 8: rows = new PcxRowIterator_8_8(file_, header_, gray, fullTableRead_ ? table_ : nullptr); break;
    case 24: rows = new PcxRowIterator_24_32(file_, header_); break;
    default: return nullptr;
  }
  // Iterators of this frame report to the same record, which decodeDamage() returns.
  rows->reportDamageTo(damage_);
  return rows;
}

FormatCodecPropertyInterface* PcxReadFileFrame::density() const {
  if (!header_.resolutionKnown()) return nullptr;
  return new PcxDensityProperty(header_.xDpi, header_.yDpi);
}

FormatCodecPropertySetIterator* PcxReadFileFrame::properties() const {
  auto* set = new PcxPropertySetIterator();
  if (FormatCodecPropertyInterface* d = density()) set->adopt(d);
  if (correlations_) correlations_->addValidTo(*set);
  return set;
}

FormatCodecPropertyInterface* PcxReadFileFrame::property(const StringBuffer& name) const {
  // An empty name matches no property and is ruled out before the comparison.
  return !name.isEmpty() && textEquals(name, PcxDensityProperty::nameText()) ? density() : nullptr;
}

FormatCodecPropertyInterface* PcxReadFileFrame::property(int32_t type) const {
  if (type == kPropertyCorrelation) {
    FormatCodecCorrelation* c = correlations_ ? correlations_->firstValid() : nullptr;
    // The correlation belongs to the read file's set, so the caller gets a clone; density()
    // already returns a new object.
    return c ? c->clone() : nullptr;
  }
  return type == kPropertyDensity ? density() : nullptr;
}
