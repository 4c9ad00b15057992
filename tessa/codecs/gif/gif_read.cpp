/*
 * Serves a GIF as one frame whose rows come from independent iterators. The read file probes for
 * an image and loads the correlations; openFrame then decodes the header again for the frame, and
 * each row iterator opens a decoder of its own. The frame borrows the correlations from the read
 * file, so the read file must outlive it. The damage record is shared by the frame and its
 * iterators. An iterator needs start before its rows mean anything.
 */
#include "tessa/codecs/gif/gif_read.h"

#include <algorithm>
#include <cstring>

#include "tessa/codec/property.h"
#include "tessa/correlation/correlation.h"
#include "tessa/model/data_type.h"
#include "tessa/rows/data_buffer.h"

GifReadFile::GifReadFile(Tessa::ImageFormatCodec* codec, const Tessa::FileSpecifier& file,
                         Tessa::CompanionFileLocator* locator)
    : codec_(codec), file_(file) {
  // The probe goes when the constructor ends and just its answer is kept, so openFrame can still
  // return null later.
  TessaCodecs::GifDecoder probe;
  frames_ = probe.open(file_) ? 1 : 0;
  correlations_.reset(new Tessa::CorrelationPropertySetIterator(Tessa::CorrelationPropertySetIterator::kReading,
                                                                codec, file_, locator));
  // An empty set is dropped, so the frame's null checks cover the case of no correlations.
  if (correlations_->count() == 0) correlations_.reset();
}

GifReadFile::~GifReadFile() = default;

Tessa::ReadImageFileFrameInterface* GifReadFile::openFrame(int32_t index) {
  if (index != 0 || frames_ == 0) return nullptr;
  return GifReadFileFrame::open(file_, correlations_.get());
}

GifReadFileFrame* GifReadFileFrame::open(const Tessa::FileSpecifier& file,
                                         Tessa::CorrelationPropertySetIterator* correlations) {
  std::unique_ptr<GifReadFileFrame> frame(new GifReadFileFrame(file, correlations));
  if (!frame->decoder_.open(file)) return nullptr;
  if (correlations) correlations->readAll(frame->decoder_.info().height, frame->decoder_.info().width);
  return frame.release();
}

void GifReadFileFrame::getDimensions(int32_t& height, int32_t& width) const {
  height = decoder_.info().height;
  width = decoder_.info().width;
}

int32_t GifReadFileFrame::colourKind() const { return Tessa::kColourPalette; }
int32_t GifReadFileFrame::dataType() const { return Tessa::kDataType8Bit; }

void GifReadFileFrame::getPalette(int32_t count, uint8_t* triples) const {
  // Clamped at both ends: with 16 palette entries, a count of 300 copies 48 bytes and a negative
  // count copies none.
  const int32_t n = std::max(0, std::min(count, paletteCount()));
  if (n > 0) std::memcpy(triples, decoder_.info().palette, static_cast<size_t>(3 * n));
}

Tessa::RowIteratorInterface* GifReadFileFrame::createRowIterator(const Tessa::DataModel&) {
  return GifRowIterator::open(file_, damage_);
}

// Every correlation, valid or not (an empty set when there are none).
Tessa::FormatCodecPropertySetIterator* GifReadFileFrame::properties() const {
  auto* set = new Tessa::FormatCodecPropertySetIterator();
  for (int32_t i = 0; correlations_ && i < correlations_->count(); ++i)
    if (correlations_->at(i)) set->add(*correlations_->at(i));
  return set;
}
Tessa::FormatCodecPropertyInterface* GifReadFileFrame::property(const Tessa::StringBuffer&) const {
  return nullptr;
}
Tessa::FormatCodecPropertyInterface* GifReadFileFrame::property(int32_t type) const {
  // Another type ends the loop before its first step. Invalid correlations are skipped, and the
  // caller gets a clone, apart from the object the read file keeps.
  for (int32_t i = 0; type == Tessa::kPropertyCorrelation && correlations_ && i < correlations_->count(); ++i) {
    auto* c = dynamic_cast<Tessa::FormatCodecCorrelation*>(correlations_->at(i));
    if (c && c->isValid()) return c->clone();
  }
  return nullptr;
}

GifRowIterator* GifRowIterator::open(const Tessa::FileSpecifier& file,
                                     std::shared_ptr<Tessa::DecodeDamage> damage) {
  std::unique_ptr<GifRowIterator> rows(new GifRowIterator());
  if (!rows->decoder_.open(file)) return nullptr;
  rows->decoder_.reportDamageTo(std::move(damage));
  rows->height_ = rows->decoder_.info().height;
  rows->width_ = rows->decoder_.info().width;
  rows->row_.assign(static_cast<size_t>(rows->width_), 255);
  return rows.release();
}

void GifRowIterator::copyRow(Tessa::DataBuffer& buffer) {
  // The smaller of row and buffer decides, so a short buffer gets the left part of the row and a
  // longer one keeps its remaining bytes.
  const size_t n = std::min(row_.size(), static_cast<size_t>(std::max(0, buffer.size())));
  std::memcpy(buffer.data(), row_.data(), n);
}

bool GifRowIterator::next() {
  // The answer is true even past the end. With height 2, the first call decodes row 1 and the
  // second leaves row_ holding row 1.
  ++current_;
  if (current_ < height_) decoder_.decodeRow(row_.data());
  return true;
}

void GifRowIterator::start() {
  current_ = 0;
  decoder_.startPass();
  // Row 0 is decoded here, so copyRow works before the first next.
  decoder_.decodeRow(row_.data());
}
