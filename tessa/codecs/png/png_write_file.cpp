/*
 * Encodes one image, row by row, into a PNG in a local file or a stream. The frame collects size,
 * colour kind, palette and properties; writeFrame then turns these into an encode layout, picks
 * the sink, and pulls rows from the caller's iterator into the encoder. The colour kind has to be
 * set before properties are added, because setting it drops them. Correlations are kept apart from
 * the other properties and written as companion files once the image file is closed. Failures
 * leave as thrown exception pointers, and the file sink's destructor removes a partial file on the
 * way out.
 */
#include "tessa/codecs/png/png_write_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "tessa/codec/data_stream.h"
#include "tessa/codec/property_values.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/codecs/png/png_format_codec.h"
#include "tessa/codecs/png/png_library.h"
#include "tessa/codecs/png/png_properties.h"
#include "tessa/codecs/png/png_encode_layout.h"
#include "tessa/correlation/correlation.h"
#include "tessa/model/data_type.h"
#include "tessa/rows/data_buffer.h"
#include "tessa/session/exceptions.h"
#include "zelplatform/files.h"

namespace Tessa {

namespace {

// A local output file; removed again unless the write completed.
class FileSink : public PngLibrary::ByteSink {
 public:
  explicit FileSink(std::string path) : path_(std::move(path)) {
    file_ = zelplatform::openFile(path_, "w+b");
  }
  // Runs on each exit from writeFrame, including exceptions. Until close() has succeeded kept_ is
  // false, so a half-written image is deleted during unwinding.
  ~FileSink() override {
    if (file_) std::fclose(file_);
    if (!kept_) zelplatform::removeFile(path_);
  }
  bool isOpen() const { return file_ != nullptr; }
  bool write(const uint8_t* data, size_t count) override {
    return file_ && std::fwrite(data, 1, count, file_) == count;
  }
  bool flush() override { return file_ && std::fflush(file_) == 0; }
  // Closes the file and keeps it when everything reached it.
  bool close() {
    if (!file_) return false;
    // fclose writes out what stdio still buffers, so a full disk may show up only here; its result
    // decides whether the file is kept. Clearing file_ stops the destructor from closing it a
    // second time.
    bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    kept_ = ok;
    return ok;
  }

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
  bool kept_ = false;
};

[[noreturn]] void raiseOutputError(const std::string& where, const std::string& why) {
  throw new FileIOException(10, "Unable to write PNG output " + where + ": " + why);
}

}  // namespace

// ---- frame ----

PngWriteFileFrame::PngWriteFileFrame(const PngFormatCodec* codec, const FileSpecifier& file)
    : offer_(std::make_shared<CompanionWriteOffer>(codec, file)) {}

void PngWriteFileFrame::setSize(int32_t height, int32_t width) {
  height_ = height;
  width_ = width;
}

void PngWriteFileFrame::setColourKind(int32_t kind) {
  colourKind_ = kind;
  // addProperty accepts or refuses some properties by the current colour kind, so those accepted
  // under the former kind can't be carried over. The correlations go as well.
  clearProperties();
}

void PngWriteFileFrame::setPaletteCount(int32_t count) {
  // Counts outside 0 to 256 are clamped: 300 becomes 256 entries, or 768 bytes. Growing keeps the
  // existing triples and fills the new ones with zeros. This sizes the buffer setPalette copies
  // into, so it must be called first.
  paletteCount_ = std::clamp(count, 0, 256);
  palette_.resize(static_cast<size_t>(3 * paletteCount_), 0);
}

void PngWriteFileFrame::setPalette(const uint8_t* triples) {
  if (triples) std::memcpy(palette_.data(), triples, palette_.size());
}

FormatCodecPropertySetIterator* PngWriteFileFrame::defaultProperties() const {
  auto* set = new FormatCodecPropertySetIterator();
  set->add(PngCompression());
  if (offer_) offer_->offerTo(*set);
  return set;
}

// The caller owns the new property, or gets null for an empty or unknown name. The fixed names are
// tried first, then the text keywords.
FormatCodecPropertyInterface* PngWriteFileFrame::createProperty(const StringBuffer& name) const {
  if (name.isEmpty()) return nullptr;
  auto is = [&name](int32_t id) {
    // An id without a text yields an empty string here, which must not count as a match.
    StringBuffer known = pngText(id);
    return !known.isEmpty() && textEquals(known, name);
  };
  if (is(PngTextId::kGamma)) return new PngGamma(1.0 / 2.2);
  if (is(PngTextId::kScale)) return new PngScale(PngScale::kMetre, 1, 1);
  if (is(PngTextId::kPageOffset)) return new PngPageOffset(0, 0, PngPageOffset::kPixel);
  if (is(PngTextId::kSrgb)) return new PngSRGB(0);
  if (is(PngTextId::kHistogram)) return new PngHistogram({});
  if (is(PngTextId::kGraySignificantBits)) return new PngGraySignificantBits(8);
  for (int32_t i = 0; i < kPngTextKeywordCount; ++i) {
    PngText text(i, "");
    if (textEquals(text.name(), name)) return text.clone();
  }
  return nullptr;
}

FormatCodecPropertyInterface* PngWriteFileFrame::createProperty(int32_t type) const {
  switch (type) {
    case kPropertyCompression: return new PngCompression();
    case kPropertyDensity: return new PngDensity(0, 0, FormatCodecDensity::kPerMetre);
    case kPropertyTransparency: return new PngTransparency();
    case kPropertyColor: return new PngBackground(0, kModelRgb);
    // A frame made without a named output has no offer, and so can't create correlations.
    case kPropertyCorrelation: return offer_ ? offer_->createCorrelation() : nullptr;
    default: return nullptr;
  }
}

bool PngWriteFileFrame::addProperty(const FormatCodecPropertyInterface& p) {
  switch (p.type()) {
    case kPropertyNamed:
      if (dynamic_cast<const PngGraySignificantBits*>(&p) && colourKind_ != kColourGray &&
          colourKind_ != kColourBitonal)
        return false;
      if (dynamic_cast<const PngHistogram*>(&p) && colourKind_ != kColourPalette) return false;
      break;
    case kPropertyCompression:
    case kPropertyDensity:
    case kPropertyTransparency:
    case kPropertyColor:
      break;
    case kPropertyCorrelation: {
      // PNG has no chunk for a placement: it goes to a world or resource
      // file beside the output.
      auto* c = dynamic_cast<const FormatCodecCorrelation*>(&p);
      if (!c || !c->isValid()) return false;
      // The caller's correlation is never altered or kept. An external one is cloned so that its
      // own kind of companion file survives; any other becomes a world correlation with an empty
      // file specifier. The placement is then copied across and the set takes ownership.
      std::unique_ptr<FormatCodecExternalCorrelation> out;
      if (auto* e = dynamic_cast<const FormatCodecExternalCorrelation*>(c))
        out.reset(static_cast<FormatCodecExternalCorrelation*>(e->clone()));
      else
        out.reset(new FormatCodecWorldCorrelation(FileSpecifier()));
      out->copyPlacement(*c);
      correlations_.adopt(out.release());
      return true;
    }
    default:
      return false;
  }
  properties_.add(p);
  return true;
}

void PngWriteFileFrame::clearProperties() {
  properties_ = FormatCodecPropertySetIterator();
  correlations_ = FormatCodecPropertySetIterator();
}

bool PngWriteFileFrame::isReady() const {
  return colourKind_ != 0 && bitsPerPixel_ > 0 && width_ > 0 && height_ > 0;
}

// ---- file ----

PngWriteFile::PngWriteFile(const PngFormatCodec* codec) : codec_(codec) {}

PngWriteFile::PngWriteFile(const PngFormatCodec* codec, DataStreamInterface* stream)
    : codec_(codec), stream_(stream) {}

WriteImageFileFrameInterface* PngWriteFile::createFrame() {
  // Decided once, when the frame is made: setFileSpecifier has to come before createFrame for the
  // frame to offer correlations.
  if (stream_ || !file_.isUsableLocalPath()) return new PngWriteFileFrame();
  return new PngWriteFileFrame(codec_, file_);
}

ImageFormatCodec* PngWriteFile::codec() const { return const_cast<PngFormatCodec*>(codec_); }

bool PngWriteFile::setFileSpecifier(const FileSpecifier& file) {
  // A refused specifier leaves the earlier one in place.
  if (file.kind() != FileSpecifier::kLocalPath) return false;
  file_ = file;
  return true;
}

void PngWriteFile::writeFrame(WriteImageFileFrameInterface& frameIn, RowIteratorInterface& rows) {
  if (written_) return;
  auto* frame = dynamic_cast<PngWriteFileFrame*>(&frameIn);
  if (!frame)
    throw new FormatCodecException(kInvalidParameter, std::string(ExceptionText::kInvalidParameter) +
                                                          ": not a PNG write frame");
  // The layout and the row size check come before the sink, because opening the output truncates
  // an existing file. A call refused by the size check leaves that file as it was.
  const PngLibrary::EncodeLayout layout = pngEncodeLayout(*frame);
  if (rows.numRows() < frame->height() || rows.numColumns() < frame->width())
    throw new FormatCodecException(kInvalidParameter, std::string(ExceptionText::kInvalidParameter) +
                                                          ": the rows are smaller than the PNG frame");

  const std::string where = stream_ ? std::string("stream") : "'" + file_.path() + "'";
  std::unique_ptr<FileSink> fileSink;
  std::unique_ptr<PngLibrary::StreamSink> streamSink;
  PngLibrary::ByteSink* sink = nullptr;
  if (stream_) {
    stream_->setMode(DataStreamInterface::kWriting);  // refused when already set
    streamSink.reset(new PngLibrary::StreamSink(*stream_));
    sink = streamSink.get();
  } else {
    if (!file_.isUsableLocalPath())
      throw new FormatCodecException(kInvalidParameter, std::string(ExceptionText::kInvalidParameter) +
                                                            ": no PNG output file named");
    fileSink.reset(new FileSink(file_.path()));
    if (!fileSink->isOpen()) raiseOutputError(where, "cannot create the file");
    sink = fileSink.get();
  }
  // Set only once the output is open, so a call refused earlier can be repeated. From here on a
  // second call returns without writing, even if this one fails.
  written_ = true;

  // Declared after the sinks, so it is destroyed before the sink it refers to.
  PngLibrary::Encoder encoder(*sink);
  if (!encoder.isValid()) raiseOutputError(where, "the PNG library cannot start");
  if (!encoder.writeHeader(layout)) raiseOutputError(where, encoder.error());

  const int32_t inputBytes = static_cast<int32_t>(pngInputRowBytes(*frame));
  // Sized for the larger of what the encoder reads and what the iterator delivers. If the encoder
  // needs 100 bytes and the iterator delivers 104, the buffer holds 104 and only the first 100 are
  // inverted for bitonal images.
  DataBuffer row(std::max(inputBytes, rows.rowBytes()));
  const bool invert = frame->colourKind() == kColourBitonal;
  rows.start();
  for (int32_t y = 0; y < frame->height(); ++y) {
    rows.copyRow(row);
    // The library's bit 1 is black, PNG's gray sample 0 is.
    if (invert)
      for (int32_t i = 0; i < inputBytes; ++i) row.data()[i] = static_cast<uint8_t>(~row.data()[i]);
    if (!encoder.writeRow(row.data())) raiseOutputError(where, encoder.error());
    // start() already stands on the first row, so next() is called only between rows: three rows
    // take two calls. An iterator that decodes ahead is thus not pushed past the last row needed.
    if (y + 1 < frame->height()) rows.next();
  }
  rows.finish();
  if (!encoder.finish()) raiseOutputError(where, encoder.error());
  // Must precede writeCompanions, so that companion files are written only for an image that is
  // complete on disk.
  if (fileSink && !fileSink->close()) raiseOutputError(where, "cannot finish the file");
  if (stream_) {
    stream_->close();
    return;
  }
  writeCompanions(*frame);
}

void PngWriteFile::writeCompanions(const PngWriteFileFrame& frame) const {
  try {
    writeCompanionFiles(frame.correlations(), file_, frame.height(), frame.width(), frame.bitsUsed());
  } catch (TESSAException*) {
    // An image without the placement it was written with is no result.
    zelplatform::removeFile(file_.path());
    throw;
  }
}

}  // namespace Tessa
