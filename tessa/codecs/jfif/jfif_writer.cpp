/*
 * Turns rows of RGB or gray pixels into one JPEG, written to a local file or a data stream. A
 * frame object gathers size, colour kind and properties, and the file object then pulls rows from
 * an iterator and feeds them to libjpeg one scanline at a time. An internal guard owns the
 * compression state and the output file, so an exception during the write cleans up both. The
 * colour kind has to be set before properties are added, because setting it clears them. Companion
 * files are written last, once the JPEG is complete and closed.
 */
#include "tessa/codecs/jfif/jfif_writer.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "tessa/codec/data_stream.h"
#include "tessa/codec/property_values.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/codecs/jfif/jfif_library.h"
#include "tessa/codecs/jfif/jfif_properties.h"
#include "tessa/correlation/correlation.h"
#include "tessa/model/data_type.h"
#include "tessa/rows/data_buffer.h"
#include "tessa/session/exceptions.h"
#include "zelplatform/files.h"

namespace Tessa {

namespace {

// Exceptions are thrown as pointers, so a handler has to catch a pointer type, as writeFrame does.
// A code other than the two tested gets the invalid-parameter text.
[[noreturn]] void raise(int32_t code) {
  const char* text = code == kInvalidBitsUsed   ? ExceptionText::kInvalidBitsUsed
                     : code == kCorruptImage    ? ExceptionText::kCorruptImage
                                                : ExceptionText::kInvalidParameter;
  throw new FormatCodecException(code, text);
}

// Only the codec's own named and compression properties are taken: the
// like-typed properties of other formats (a PNG compression level, a text
// chunk) mean something else.
bool isComment(const FormatCodecPropertyInterface& p) { return dynamic_cast<const JfifComment*>(&p); }

bool isProgressive(const FormatCodecPropertyInterface& p) {
  return dynamic_cast<const JfifProgressiveOutput*>(&p);
}

bool isCompression(const FormatCodecPropertyInterface& p) { return dynamic_cast<const JfifCompression*>(&p); }

// The compression object and the output file of one write; on failure the
// object is destroyed and the partial file removed.
class Output {
 public:
  // With a stream, file_ stays null and path_ empty, so the destructor and commit() leave the file
  // system alone. Without one, the file is opened before the compression state is created, because
  // the destination needs it.
  Output(const FileSpecifier& file, DataStreamInterface* stream)
      : state_(std::make_unique<JfifCompressState>()), stream_(stream) {
    if (!stream_) {
      path_ = file.path();
      file_ = zelplatform::openFile(path_, "w+b");
      if (!file_) raise(kCorruptImage);
    }
    if (!jfifCreateCompress(state_.get())) raise(kCorruptImage);
    jfifAttachDestination(state_.get(), file_, stream_);
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  // The compression state goes first, while the file it was attached to is still open. A file_
  // that is not null here means commit() did not close it, so what was written is incomplete and
  // is removed.
  ~Output() {
    jfifDestroyCompress(state_.get());
    if (file_) {
      std::fclose(file_);
      if (!done_) zelplatform::removeFile(path_);
    }
  }

  JfifCompressState* state() { return state_.get(); }
  jpeg_compress_struct& info() { return state_->cinfo; }
  // Library calls report failure as false. Raising here unwinds writeFrame, and the destructor
  // then does the cleanup.
  void check(bool ok) {
    if (!ok) raise(kCorruptImage);
  }
  // Closes the file; a failed close is a failed write.
  void commit() {
    if (file_) {
      int rc = std::fclose(file_);
      // Cleared before the result is looked at: fclose gives up the file even when it fails, and
      // the destructor must not close it again. For the same reason the removal on failure has to
      // happen here.
      file_ = nullptr;
      if (rc != 0) {
        zelplatform::removeFile(path_);
        raise(kCorruptImage);
      }
    }
    done_ = true;
  }

 private:
  std::unique_ptr<JfifCompressState> state_;
  DataStreamInterface* stream_;
  std::FILE* file_ = nullptr;
  std::string path_;
  bool done_ = false;
};

// Has to run after the defaults are set, which would overwrite these values, and before
// compression starts, when libjpeg fixes its parameters. Should the set hold several qualities,
// the last valid one wins.
void applyProperties(Output& out, const FormatCodecPropertySetIterator& set) {
  jpeg_compress_struct& info = out.info();
  for (int32_t i = 0; i < set.count(); ++i) {
    const FormatCodecPropertyInterface* p = set.at(i);
    if (!p) continue;
    if (p->type() == kPropertyDensity) {
      const auto* d = dynamic_cast<const FormatCodecDensity*>(p);
      if (!d) continue;
      double x = d->xResolution(), y = d->yResolution();
      // JFIF unit codes: 2 is dots per centimetre, 1 dots per inch, and 0 means the two numbers
      // give only the pixel's aspect ratio.
      info.density_unit = d->unit() == kJfifPerCentimetre ? 2 : d->unit() == kJfifPerInch ? 1 : 0;
      // The bounds keep the casts within 16 bits. Fractions are cut off, so 72.9 is stored as 72.
      // If either value is out of range, neither is stored.
      if (x > 0 && x < 65536 && y > 0 && y < 65536) {
        info.X_density = static_cast<UINT16>(x);
        info.Y_density = static_cast<UINT16>(y);
      }
    } else if (isCompression(*p)) {
      const auto* q = static_cast<const FormatCodecIntProperty*>(p);
      // A quality outside 0 to 100 is skipped without an error, leaving the quality set before.
      if (q->value() >= 0 && q->value() <= 100) out.check(jfifSetQuality(out.state(), q->value()));
    } else if (isProgressive(*p)) {
      if (static_cast<const FormatCodecBooleanProperty*>(p)->value())
        out.check(jfifSimpleProgression(out.state()));
    }
  }
}

// libjpeg takes extra markers only between the start of compression and the first scanline, so
// writeFrame calls this right after jfifStartCompress. Each comment that is not empty gets its own
// COM marker.
void writeComments(Output& out, const FormatCodecPropertySetIterator& set) {
  for (int32_t i = 0; i < set.count(); ++i) {
    const FormatCodecPropertyInterface* p = set.at(i);
    if (!p || !isComment(*p)) continue;
    std::string bytes = commentBytes(*static_cast<const FormatCodecStringProperty*>(p));
    if (bytes.empty()) continue;
    // A marker segment holds its length in 16 bits, so a longer comment is cut rather than failing
    // the whole write.
    if (bytes.size() > static_cast<size_t>(kJfifCommentWriteLimit)) bytes.resize(kJfifCommentWriteLimit);
    out.check(jfifWriteMarker(out.state(), JPEG_COM, reinterpret_cast<const JOCTET*>(bytes.data()),
                              static_cast<unsigned>(bytes.size())));
  }
}

}  // namespace

JfifWriteFileFrame::JfifWriteFileFrame(FormatCodecPropertySetIterator* companions)
    : companions_(companions) {}

JfifWriteFileFrame::~JfifWriteFileFrame() = default;

void JfifWriteFileFrame::setSize(int32_t height, int32_t width) {
  height_ = height;
  width_ = width;
}

// An unknown kind is ignored and the earlier one kept. An accepted kind drops the properties and
// correlations added so far, even when it equals the current one.
void JfifWriteFileFrame::setColourKind(int32_t kind) {
  if (kind != kColourRgb && kind != kColourGray) return;
  colourKind_ = kind;
  clearProperties();
}

// Only checks the value; nothing is stored. RGB needs 32 because its rows carry four bytes per
// pixel. While neither kind is set, both 8 and 32 pass.
void JfifWriteFileFrame::setBitsPerPixel(int32_t bits) {
  bool ok = colourKind_ == kColourGray  ? bits == 8
            : colourKind_ == kColourRgb ? bits == 32
                                        : (bits == 8 || bits == 32);
  if (!ok) raise(kInvalidBitsUsed);
}

// Also only a check. RGB may say 24, leaving out the fourth byte that libjpeg skips, or 32.
void JfifWriteFileFrame::setBitsUsed(int32_t bits) {
  bool ok = colourKind_ == kColourGray  ? bits == 8
            : colourKind_ == kColourRgb ? (bits == 24 || bits == 32)
                                        : (bits == 8 || bits == 24 || bits == 32);
  if (!ok) raise(kInvalidBitsUsed);
}

void JfifWriteFileFrame::setPaletteCount(int32_t) { raise(kInvalidParameter); }

void JfifWriteFileFrame::setPalette(const uint8_t*) { raise(kInvalidParameter); }

// Fills a set with what a caller may choose from. These values do not affect the output by
// themselves: writeFrame reads only what addProperty accepted. The new objects are handed over
// with adopt, while the companions' entries still belong to companions_.
void JfifWriteFileFrame::offerDefaults(FormatCodecPropertySetIterator& set) const {
  set.adopt(new JfifDensity(1, 1, kJfifNoUnit));
  set.adopt(new JfifCompression(100));
  set.adopt(new JfifComment("", 0));
  set.adopt(new JfifProgressiveOutput(false));
  for (int32_t i = 0; companions_ && i < companions_->count(); ++i)
    if (companions_->at(i)) set.add(*companions_->at(i));
}

FormatCodecPropertySetIterator* JfifWriteFileFrame::defaultProperties() const {
  auto* set = new FormatCodecPropertySetIterator();
  offerDefaults(*set);
  return set;
}

FormatCodecPropertyInterface* JfifWriteFileFrame::createProperty(const StringBuffer& name) const {
  if (name.isEmpty()) return nullptr;
  FormatCodecPropertySetIterator set;
  offerDefaults(set);
  FormatCodecPropertyInterface* p = set.findByName(name);
  // The local set ends with this call, so the caller gets a clone to own.
  return p ? p->clone() : nullptr;
}

FormatCodecPropertyInterface* JfifWriteFileFrame::createProperty(int32_t type) const {
  // Named properties are made by name.
  if (type != kPropertyDensity && type != kPropertyCompression && type != kPropertyCorrelation)
    return nullptr;
  FormatCodecPropertySetIterator set;
  offerDefaults(set);
  FormatCodecPropertyInterface* p = set.findByType(type);
  return p ? p->clone() : nullptr;
}

// Accepted correlations are kept apart from the other properties, because they go to companion
// files and not into the JPEG. Any FormatCodecDensity is taken, whereas quality, comment and
// progressive flag must be this codec's own classes.
bool JfifWriteFileFrame::addProperty(const FormatCodecPropertyInterface& p) {
  if (p.type() == kPropertyCorrelation) {
    if (!companions_) return false;
    FormatCodecExternalCorrelation* companion = companionForWriting(p);
    if (companion) correlations_.adopt(companion);
    return companion != nullptr;
  }
  bool accepted = (p.type() == kPropertyDensity && dynamic_cast<const FormatCodecDensity*>(&p)) ||
                  isCompression(p) || isComment(p) || isProgressive(p);
  if (accepted) properties_.add(p);
  return accepted;
}

// companions_ stays, so correlations can be added again afterwards.
void JfifWriteFileFrame::clearProperties() {
  properties_ = FormatCodecPropertySetIterator();
  correlations_ = FormatCodecPropertySetIterator();
}

bool JfifWriteFileFrame::isReady() const {
  return width_ > 0 && height_ > 0 && (colourKind_ == kColourRgb || colourKind_ == kColourGray);
}

JfifWriteFile::JfifWriteFile(ImageFormatCodec* codec) : codec_(codec) {}

JfifWriteFile::JfifWriteFile(ImageFormatCodec* codec, DataStreamInterface* stream)
    : codec_(codec), stream_(stream) {
  if (stream_) stream_->setMode(DataStreamInterface::kWriting);
}

// The stream is closed but not deleted, so it has to outlive this object.
JfifWriteFile::~JfifWriteFile() {
  if (stream_) stream_->close();
}

// A stream has no path for companion files to sit beside, so its frames get no companions and
// refuse correlations.
WriteImageFileFrameInterface* JfifWriteFile::createFrame() {
  if (stream_) return new JfifWriteFileFrame();
  return new JfifWriteFileFrame(
      new CorrelationPropertySetIterator(CorrelationPropertySetIterator::kWriting, codec_, file_, nullptr));
}

bool JfifWriteFile::setFileSpecifier(const FileSpecifier& file) {
  if (file.kind() != FileSpecifier::kLocalPath) return false;
  file_ = file;
  return true;
}

void JfifWriteFile::writeFrame(WriteImageFileFrameInterface& frameIn, RowIteratorInterface& rows) {
  auto* frame = dynamic_cast<JfifWriteFileFrame*>(&frameIn);
  if (written_ || !frame || !frame->isReady()) raise(kInvalidParameter);
  if (!stream_ && !file_.isUsableLocalPath()) raise(kInvalidParameter);
  // Set before the output is opened, so a write that fails later cannot be repeated with this
  // object. The checks above leave it usable.
  written_ = true;

  bool rgb = frame->colourKind() == kColourRgb;
  Output out(file_, stream_);
  jpeg_compress_struct& info = out.info();
  info.image_width = static_cast<JDIMENSION>(frame->width());
  info.image_height = static_cast<JDIMENSION>(frame->height());
  // RGB rows come as red, green, blue, alpha: libjpeg skips the fourth byte.
  info.input_components = rgb ? 4 : 1;
  info.in_color_space = rgb ? JCS_EXT_RGBX : JCS_GRAYSCALE;
  // libjpeg derives its defaults from in_color_space, so the input fields come first. The DCT
  // method and the properties follow, since the defaults would reset them.
  out.check(jfifSetDefaults(out.state()));
  info.dct_method = JDCT_FLOAT;
  applyProperties(out, frame->propertySet());
  out.check(jfifStartCompress(out.state()));
  writeComments(out, frame->propertySet());

  int64_t needed = static_cast<int64_t>(frame->width()) * (rgb ? 4 : 1);
  // The buffer must hold what copyRow delivers and what libjpeg reads, whichever is larger: a
  // width of 1000 in RGB needs 4000 bytes, but rows of 4096 bytes get 4096. The 64-bit product
  // cannot overflow, and the limit is checked before the cast to int32_t.
  int64_t size = std::max<int64_t>(needed, rows.rowBytes());
  if (size > kMaxAllocationBytes) raise(kInvalidParameter);
  DataBuffer row(static_cast<int32_t>(size));
  rows.start();
  // libjpeg advances next_scanline as it takes rows, so the frame's height ends the loop, not the
  // result of next().
  while (info.next_scanline < info.image_height) {
    rows.copyRow(row);
    out.check(jfifWriteScanline(out.state(), row.data()));
    rows.next();
  }
  rows.finish();
  out.check(jfifFinishCompress(out.state()));
  // Only after compression is finished, which still writes the end of the image. From here on the
  // guard no longer removes the file, so the handler below has to.
  out.commit();
  if (stream_) return;
  try {
    writeCompanionFiles(frame->correlations(), file_, frame->height(), frame->width(), 8);
  } catch (TESSAException*) {
    // An image without the placement it was written with is no result.
    zelplatform::removeFile(file_.path());
    throw;
  }
}

}  // namespace Tessa
