/*
 * Presents a decoded Targa file as at most one frame of sequential rows. TargaReadFile opens the
 * decoder, TargaReadFileFrame answers questions about size, colours and placement, and
 * TargaRowIterator pulls rows through the decoder. Frame and iterator hold only references to that
 * decoder, so the read file must outlive both. A row loop calls start(), then copyRow() and next()
 * for each row, then finish().
 */
#include "tessa/codecs/targa/targa_read.h"

#include <algorithm>
#include <cstring>

#include "tessa/codecs/targa/targa_properties.h"
#include "tessa/correlation/correlation.h"
#include "tessa/model/data_type.h"
#include "tessa/rows/data_buffer.h"

using TessaCodecs::TargaDecoder;

TargaReadFile::TargaReadFile(Tessa::ImageFormatCodec* codec, const Tessa::FileSpecifier& file,
                             Tessa::CompanionFileLocator* locator)
    : codec_(codec), file_(file), decoder_(new TargaDecoder) {
  // A refused file raises no error here: the null decoder_ makes numFrames() 0 and openFrame()
  // null.
  if (!decoder_->open(file_)) {
    decoder_.reset();
    return;
  }
  correlations_.reset(new Tessa::CorrelationPropertySetIterator(Tessa::CorrelationPropertySetIterator::kReading,
                                                                codec, file_, locator));
  if (correlations_->count() == 0) correlations_.reset();
}

TargaReadFile::~TargaReadFile() = default;

int32_t TargaReadFile::numFrames() const { return decoder_ ? 1 : 0; }

Tessa::ReadImageFileFrameInterface* TargaReadFile::openFrame(int32_t index) {
  if (!decoder_ || index != 0) return nullptr;
  return new TargaReadFileFrame(*decoder_, correlations_.get());
}

TargaReadFileFrame::TargaReadFileFrame(TargaDecoder& decoder, Tessa::CorrelationPropertySetIterator* correlations)
    : decoder_(decoder), correlations_(correlations) {
  if (correlations_) correlations_->readAll(decoder_.header().height, decoder_.header().width);
}

void TargaReadFileFrame::collect(Tessa::FormatCodecPropertySetIterator& set) const {
  for (int32_t i = 0; correlations_ && i < correlations_->count(); ++i) {
    auto* c = dynamic_cast<Tessa::FormatCodecCorrelation*>(correlations_->at(i));
    if (c && c->isValid()) set.add(*c);
  }
}

void TargaReadFileFrame::getDimensions(int32_t& height, int32_t& width) const {
  height = decoder_.header().height;
  width = decoder_.header().width;
}

int32_t TargaReadFileFrame::dataType() const {
  return decoder_.colourKind() == Tessa::kColourRgb ? Tessa::kDataType32Bit : Tessa::kDataType8Bit;
}

int32_t TargaReadFileFrame::bitsPerPixel() const {
  const int32_t depth = decoder_.header().depth;
  // 15- and 16-bit pixels are widened to 8 bits a channel when decoded, so they count as 24.
  return depth == 15 || depth == 16 ? 24 : depth;
}

void TargaReadFileFrame::getPalette(int32_t count, uint8_t* triples) const {
  // Copies no more than both sides have: a count of 256 against 32 entries copies 96 bytes and
  // leaves the rest of triples untouched; a negative count copies nothing.
  const int32_t n = std::max(0, std::min(count, decoder_.paletteCount()));
  if (n > 0) std::memcpy(triples, decoder_.palette(), static_cast<size_t>(3 * n));
}

Tessa::RowIteratorInterface* TargaReadFileFrame::createRowIterator(const Tessa::DataModel&) {
  return new TargaRowIterator(decoder_);
}

Tessa::FormatCodecPropertySetIterator* TargaReadFileFrame::properties() const {
  auto* set = new TargaPropertySetIterator();
  collect(*set);
  return set;
}
Tessa::FormatCodecPropertyInterface* TargaReadFileFrame::property(const Tessa::StringBuffer&) const {
  return nullptr;
}
Tessa::FormatCodecPropertyInterface* TargaReadFileFrame::property(int32_t type) const {
  if (type != Tessa::kPropertyCorrelation) return nullptr;
  TargaPropertySetIterator set;
  collect(set);
  Tessa::FormatCodecPropertyInterface* found = set.findByType(type);
  // The local set ends with this call, so the caller is handed a clone.
  return found ? found->clone() : nullptr;
}

TargaRowIterator::TargaRowIterator(TargaDecoder& decoder)
    : decoder_(decoder),
      height_(decoder.header().height),
      width_(decoder.header().width),
      row_(static_cast<size_t>(decoder.decodedRowBytes())) {}

void TargaRowIterator::copyRow(Tessa::DataBuffer& buffer) {
  // A larger buffer keeps its old bytes past the row; a smaller one gets the row cut short.
  const size_t n = std::min(row_.size(), static_cast<size_t>(std::max(0, buffer.size())));
  std::memcpy(buffer.data(), row_.data(), n);
}

bool TargaRowIterator::next() {
  // Stepping past the last row decodes nothing and still returns true, so callers stop by
  // numRows().
  ++current_;
  if (current_ < height_) decoder_.decodeRow(row_.data());
  return true;
}

void TargaRowIterator::start() {
  decoder_.startPass();
  current_ = 0;
  // The first row is decoded at once, so copyRow() can be called before any next().
  decoder_.decodeRow(row_.data());
}

void TargaRowIterator::finish() { decoder_.endPass(); }
