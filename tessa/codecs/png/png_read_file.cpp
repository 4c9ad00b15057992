/*
 * Opens a PNG from a local file or a stream, reads everything before the image data into one
 * PngDecodeState, and serves a single frame from it. The constructors report failure only by
 * leaving the frame count at 0, in which case openFrame answers null. Frames and row iterators
 * work on that state by reference, so the read file must outlive them.
 */
#include "tessa/codecs/png/png_read_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "tessa/codec/data_stream.h"
#include "tessa/codec/property.h"
#include "tessa/codecs/png/png_file_source.h"
#include "tessa/codecs/png/png_format_codec.h"
#include "tessa/codecs/png/png_properties.h"
#include "tessa/codecs/png/png_row_iterator.h"
#include "tessa/correlation/correlation.h"
#include "tessa/model/data_type.h"

namespace Tessa {

// Alpha doesn't change the kind, and 1-bit gray counts as bitonal. An unknown colour type gives
// kColourNone, which readHeader rejects.
int32_t pngColourKind(const PngLibrary::Header& h) {
  switch (h.colourType) {
    case PngLibrary::kRgb:
    case PngLibrary::kRgbAlpha: return kColourRgb;
    case PngLibrary::kPalette: return kColourPalette;
    case PngLibrary::kGray:
    case PngLibrary::kGrayAlpha: return h.bitDepth == 1 ? kColourBitonal : kColourGray;
    default: return kColourNone;
  }
}

PngReadFile::PngReadFile(const PngFormatCodec* codec, const FileSpecifier& file,
                         CompanionFileLocator* locator)
    : codec_(codec), file_(file), fileSource_(new PngFileSource) {
  if (!fileSource_->open(file_)) return;
  state_.correlations.reset(
      new CorrelationPropertySetIterator(CorrelationPropertySetIterator::kReading, codec, file_, locator));
  // An empty set is dropped, so later code only has to test the pointer.
  if (state_.correlations->count() == 0) state_.correlations.reset();
  state_.sourceBytes = fileSource_->reader().size();
  readHeader(*fileSource_);
}

PngReadFile::PngReadFile(const PngFormatCodec* codec, DataStreamInterface* stream)
    : codec_(codec), stream_(stream) {
  if (!stream_) return;
  stream_->setMode(DataStreamInterface::kReading);  // refused when already set
  streamSource_.reset(new PngLibrary::StreamSource(*stream_));
  readHeader(*streamSource_);
}

PngReadFile::~PngReadFile() {
  // The decoder reads from the source: it goes first.
  state_.decoder.reset();
  // The stream is closed in the destructor body, before any member is destroyed. That is why the
  // decoder is reset by hand above instead of being left to its unique_ptr.
  if (stream_) stream_->close();
}

void PngReadFile::readHeader(PngLibrary::ByteSource& source) {
  state_.decoder.reset(new PngLibrary::Decoder(source));
  // Zero because no signature bytes have been taken from the source yet.
  if (!state_.decoder->readInfo(0)) return;
  PngLibrary::Header h = state_.decoder->header();
  constexpr uint32_t kMaxSide = static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
  // The frame hands out sizes as int32_t, so a side above 2147483647 would turn negative there.
  if (h.width == 0 || h.height == 0 || h.width > kMaxSide || h.height > kMaxSide) return;
  if (pngColourKind(h) == kColourNone) return;
  state_.header = h;
  if (h.colourType == PngLibrary::kPalette) state_.palette = state_.decoder->palette();
  state_.chunks = state_.decoder->chunks();
  // Set last, so that an early return above leaves the file without frames.
  frames_ = 1;
}

ImageFormatCodec* PngReadFile::codec() const { return const_cast<PngFormatCodec*>(codec_); }

ReadImageFileFrameInterface* PngReadFile::openFrame(int32_t index) {
  return index == 0 && frames_ == 1 ? new PngReadFileFrame0(state_) : nullptr;
}

// Correlations are read here because they need the image size, passed height first.
PngReadFileFrame0::PngReadFileFrame0(PngDecodeState& state)
    : state_(state), colourKind_(pngColourKind(state.header)) {
  if (state_.correlations)
    state_.correlations->readAll(static_cast<int32_t>(state_.header.height),
                                 static_cast<int32_t>(state_.header.width));
}

bool PngReadFileFrame0::supportsAccess(int32_t mode) const { return mode == kAccessSequentialRows; }

void PngReadFileFrame0::getDimensions(int32_t& height, int32_t& width) const {
  height = static_cast<int32_t>(state_.header.height);
  width = static_cast<int32_t>(state_.header.width);
}

// The type of the delivered pixels, not of the stored ones: RGB is 32 bits with or without alpha,
// and a 2-bit palette image is delivered as 8 bits.
int32_t PngReadFileFrame0::dataType() const {
  switch (colourKind_) {
    case kColourRgb: return kDataType32Bit;
    case kColourBitonal: return kDataType1Bit;
    default: return kDataType8Bit;
  }
}

// Unlike dataType(), this tells RGB with alpha (32) from RGB without (24) and keeps low palette
// depths, so a 2-bit palette image answers 2. Gray answers 8 even when stored with 16 bits.
int32_t PngReadFileFrame0::bitsPerPixel() const {
  switch (colourKind_) {
    case kColourRgb: return state_.header.channels == 4 ? 32 : 24;
    case kColourPalette: return std::min(state_.header.bitDepth, 8);
    case kColourBitonal: return 1;
    default: return 8;
  }
}

int32_t PngReadFileFrame0::paletteCount() const {
  return colourKind_ == kColourPalette ? static_cast<int32_t>(state_.palette.size() / 3) : 0;
}

// Copies no more entries than the palette has and leaves the rest of the buffer untouched: asking
// for 256 from a palette of 16 writes 48 bytes.
void PngReadFileFrame0::getPalette(int32_t count, uint8_t* triples) const {
  if (!triples || count <= 0) return;
  int32_t n = std::min(count, paletteCount());
  if (n > 0) std::memcpy(triples, state_.palette.data(), static_cast<size_t>(3 * n));
}

RowIteratorInterface* PngReadFileFrame0::createRowIterator(const DataModel&) {
  // Interlaced rows are only complete after the last pass, so they need an iterator of their own.
  if (state_.header.interlace != 0) return new PngInterlacedRowIterator(state_);
  return new PngRowIterator(state_);
}

void PngReadFileFrame0::collect(FormatCodecPropertySetIterator& set) const {
  collectPngProperties(state_.chunks, state_.header.colourType, state_.header.bitDepth, set);
  if (!state_.correlations) return;
  for (int32_t i = 0; i < state_.correlations->count(); ++i) {
    // Members of another type and invalid correlations are skipped.
    auto* c = dynamic_cast<FormatCodecCorrelation*>(state_.correlations->at(i));
    if (c && c->isValid()) set.add(*c);
  }
}

FormatCodecPropertySetIterator* PngReadFileFrame0::properties() const {
  auto* set = new FormatCodecPropertySetIterator();
  collect(*set);
  return set;
}

FormatCodecPropertyInterface* PngReadFileFrame0::property(const StringBuffer& name) const {
  if (name.isEmpty()) return nullptr;
  FormatCodecPropertySetIterator set;
  collect(set);
  // Added only for this lookup, so the histogram can be asked for by name but is absent from
  // properties().
  if (!state_.chunks.histogram.empty()) set.add(PngHistogram(state_.chunks.histogram));
  FormatCodecPropertyInterface* found = set.findByName(name);
  // The set is local and ends with this call, so the caller gets a clone.
  return found ? found->clone() : nullptr;
}

FormatCodecPropertyInterface* PngReadFileFrame0::property(int32_t type) const {
  // Other types answer null before any set is built; those properties are reached by name.
  if (type != kPropertyDensity && type != kPropertyTransparency && type != kPropertyColor &&
      type != kPropertyCorrelation)
    return nullptr;
  FormatCodecPropertySetIterator set;
  collect(set);
  FormatCodecPropertyInterface* found = set.findByType(type);
  return found ? found->clone() : nullptr;
}

}  // namespace Tessa
