#include "tessa/codecs/jfif/jfif_read_file.h"

#include <algorithm>

#include "tessa/codec/data_stream.h"
#include "tessa/codec/file_reader.h"
#include "tessa/codecs/jfif/jfif_decoder.h"
#include "tessa/codecs/jfif/jfif_exif.h"
#include "tessa/codecs/jfif/jfif_properties.h"
#include "tessa/codecs/jfif/jfif_row_iterator.h"
#include "tessa/correlation/correlation.h"
#include "tessa/model/data_type.h"

namespace Tessa {

namespace {

constexpr int32_t kDenominators[4] = {1, 2, 4, 8};

// The slot indexes the reduced-size arrays as well: 4 gives slot 2, and an unsupported value such
// as 3 gives -1.
int32_t denominatorSlot(int32_t denominator) {
  for (int32_t i = 0; i < 4; ++i)
    if (kDenominators[i] == denominator) return i;
  return -1;
}

}  // namespace

JfifReadFile::JfifReadFile(ImageFormatCodec* codec, const FileSpecifier& file,
                           const JfifDecodeLimits& limits, CompanionFileLocator* locator)
    : codec_(codec), file_(file), limits_(limits) {
  // Opened only to learn whether the file can be read; each decoder opens it again for itself.
  ImageFileReader probe;
  if (probe.open(file_)) frames_ = 1;
  correlations_.reset(
      new CorrelationPropertySetIterator(CorrelationPropertySetIterator::kReading, codec, file_, locator));
  // An empty set is dropped, so the frame's null checks also cover the case without companion
  // files.
  if (correlations_->count() == 0) correlations_.reset();
}

JfifReadFile::JfifReadFile(ImageFormatCodec* codec, DataStreamInterface* stream,
                           const JfifDecodeLimits& limits)
    : codec_(codec), stream_(stream), fromStream_(true), limits_(limits) {
  if (stream_) {
    stream_->setMode(DataStreamInterface::kReading);
    frames_ = 1;
  }
}

// Closes the stream, so no frame or iterator made from it may read afterwards.
JfifReadFile::~JfifReadFile() {
  if (stream_) stream_->close();
}

// Null for any index but 0, and for input that could not be opened. A damaged header raises from
// the frame's constructor instead.
ReadImageFileFrameInterface* JfifReadFile::openFrame(int32_t index) {
  if (index != 0 || frames_ == 0) return nullptr;
  if (fromStream_) return new JfifReadFileFrame(stream_, limits_);
  return new JfifReadFileFrame(file_, limits_, correlations_.get());
}

JfifReadFileFrame::JfifReadFileFrame(const FileSpecifier& file, const JfifDecodeLimits& limits,
                                     CorrelationPropertySetIterator* correlations)
    : file_(file), correlations_(correlations), limits_(limits) {
  auto decoder = std::make_unique<JfifDecoder>(file_, limits_);
  if (!decoder->isOpen()) return;
  decoder->readHeader();
  // Stored before describe() and placeCorrelations(), which both read the header through
  // prepared_.
  prepared_ = std::move(decoder);
  describe();
  placeCorrelations();
}

JfifReadFileFrame::JfifReadFileFrame(DataStreamInterface* stream, const JfifDecodeLimits& limits)
    : stream_(stream), limits_(limits), gate_(std::make_shared<JfifStreamGate>()) {
  auto decoder = std::make_unique<JfifDecoder>(stream_, limits_);
  if (!decoder->isOpen()) return;
  decoder->readHeader();
  prepared_ = std::move(decoder);
  describe();
}

JfifReadFileFrame::~JfifReadFileFrame() = default;

void JfifReadFileFrame::describe() {
  const jpeg_decompress_struct& info = prepared_->info();
  height_ = static_cast<int32_t>(info.image_height);
  width_ = static_cast<int32_t>(info.image_width);
  for (int32_t i = 0; i < 4; ++i) {
    int64_t d = kDenominators[i];
    reducedWidth_[i] = static_cast<int32_t>((width_ + d - 1) / d);
    reducedHeight_[i] = static_cast<int32_t>((height_ + d - 1) / d);
  }
  switch (info.out_color_space) {
    case JCS_GRAYSCALE:
      colourKind_ = kColourGray;
      dataType_ = kDataType8Bit;
      bitsPerPixel_ = 8;
      break;
    case JCS_RGB:
    case JCS_YCbCr:
    case JCS_CMYK:
    case JCS_YCCK:
      colourKind_ = kColourRgb;
      dataType_ = kDataType32Bit;
      bitsPerPixel_ = 24;
      break;
    default:
      colourKind_ = kColourNone;
      dataType_ = kDataType1Bit;
      bitsPerPixel_ = 0;
      break;
  }
  // A density is worth reporting when it is not the 1:1 default.
  bool meaningful = info.density_unit != 0 || info.X_density != 1 || info.Y_density != 1;
  if (meaningful && info.X_density != 0 && info.Y_density != 0) {
    int32_t unit = kJfifNoUnit;
    if (info.density_unit == 1) unit = kJfifPerInch;
    if (info.density_unit == 2) unit = kJfifPerCentimetre;
    properties_.adopt(new JfifDensity(info.X_density, info.Y_density, unit));
  }
  for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
    if (m->marker == JPEG_APP0 + 1 && orientation_ == 0) orientation_ = jfifExifOrientation(m->data, m->data_length);
    if (m->marker != JPEG_COM) continue;
    int32_t length = static_cast<int32_t>(std::min<unsigned>(m->data_length, kJfifCommentReadLimit));
    properties_.adopt(new JfifComment(m->data, length));
  }
}

// Companion files are read with the header's density as it stands, in the
// unit codes of correlations.
void JfifReadFileFrame::placeCorrelations() {
  if (!correlations_) return;
  const jpeg_decompress_struct& info = prepared_->info();
  int32_t unit = FormatCodecExternalCorrelation::kDensityNoUnit;
  if (info.density_unit == 1) unit = FormatCodecExternalCorrelation::kDensityPerInch;
  if (info.density_unit == 2) unit = FormatCodecExternalCorrelation::kDensityPerCentimetre;
  correlations_->readAll(height_, width_, info.X_density, info.Y_density, unit);
}

void JfifReadFileFrame::getDimensions(int32_t& height, int32_t& width) const {
  height = height_;
  width = width_;
}

// The first call hands over the decoder that already read the header, leaving prepared_ empty.
// Later calls read the header again, from the rewound stream or a newly opened file. Null means no
// decoder can be had now; a bad header raises.
std::unique_ptr<JfifDecoder> JfifReadFileFrame::takeDecoder() {
  if (prepared_) return std::move(prepared_);
  if (gate_) {
    // The stream has one position: a live iterator would lose its rows.
    if (gate_->busy || !stream_ || !stream_->rewind()) return nullptr;
    // No isOpen() check is needed, as a decoder given a non-null stream is always open.
    auto decoder = std::make_unique<JfifDecoder>(stream_, limits_);
    decoder->readHeader();
    return decoder;
  }
  auto decoder = std::make_unique<JfifDecoder>(file_, limits_);
  if (!decoder->isOpen()) return nullptr;
  decoder->readHeader();
  return decoder;
}

RowIteratorInterface* JfifReadFileFrame::createRowIterator(const DataModel& model) {
  return createReducedRowIterator(model, 1);
}

// Full size is refused along with unknown denominators, since 1 sits in slot 0. For a width of
// 1001, denominator 4 gives 251.
bool JfifReadFileFrame::reducedSize(int32_t denominator, Size& out) const {
  int32_t slot = denominatorSlot(denominator);
  if (slot < 1) return false;
  out.width = reducedWidth_[slot];
  out.height = reducedHeight_[slot];
  return true;
}

RowIteratorInterface* JfifReadFileFrame::createReducedRowIterator(const DataModel&,
                                                                  int32_t denominator) {
  // Two components or more than four have no row layout of ours.
  if (colourKind_ == kColourNone || denominatorSlot(denominator) < 0) return nullptr;
  if (gate_ && gate_->busy) return nullptr;
  std::unique_ptr<JfifDecoder> decoder = takeDecoder();
  if (!decoder) return nullptr;
  auto* rows = new JfifRowIterator(std::move(decoder), static_cast<unsigned>(denominator), gate_);
  rows->reportDamageTo(damage_);
  return rows;
}

// Returns a new set on each call, with the valid correlations added to that set and not to the
// frame's own properties.
FormatCodecPropertySetIterator* JfifReadFileFrame::properties() const {
  auto* set = new FormatCodecPropertySetIterator(properties_);
  if (correlations_) correlations_->addValidTo(*set);
  return set;
}

FormatCodecPropertyInterface* JfifReadFileFrame::property(const StringBuffer& name) const {
  FormatCodecPropertyInterface* p = properties_.findByName(name);
  return p ? p->clone() : nullptr;
}

// Only density and correlation can be asked for by type; others give null. The result is a clone,
// so the caller's changes do not reach the frame.
FormatCodecPropertyInterface* JfifReadFileFrame::property(int32_t type) const {
  FormatCodecPropertyInterface* p = nullptr;
  if (type == kPropertyDensity) p = properties_.findByType(kPropertyDensity);
  if (type == kPropertyCorrelation && correlations_) p = correlations_->firstValid();
  return p ? p->clone() : nullptr;
}

}  // namespace Tessa
