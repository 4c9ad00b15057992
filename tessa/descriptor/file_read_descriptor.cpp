/*
 * Implements the file descriptor behind the public handle: it picks or is given a codec, opens a
 * file or stream, selects a frame, builds that frame's data model and creates row providers over
 * it. Most queries go through requireFrame(), which reopens a closed file at the remembered frame
 * index and raises when no frame results. The read file, the frame, the model and the index are
 * shared state that selectFrame() moves together. Scaled output runs through a chain of decoding,
 * optional scaling and reorientation, each stage owning the one before it.
 */
#include "tessa/descriptor/file_read_descriptor.h"

#include <algorithm>
#include <cmath>

#include "tessa/codec/format_codec.h"
#include "tessa/codec/property.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/codec/reduced_decode.h"
#include "tessa/codec/property_values.h"
#include "tessa/descriptor/read_row_provider.h"
#include "tessa/descriptor/scaled_provider.h"
#include "tessa/model/data_model.h"
#include "tessa/session/exceptions.h"
#include "tessa/session/session.h"
#include "tessa/support/checked.h"

namespace Tessa {

namespace {

// Throws a heap-allocated exception, so a handler has to catch a FileDescriptorException pointer;
// a handler by reference does not match.
[[noreturn]] void raise(int32_t code, const char* text = ExceptionText::kDescriptorConstruct) {
  throw new FileDescriptorException(code, text);
}

// A null property, or one that is not a choice property, fails the cast and yields the unspecified
// kind, so callers may pass a frame's answer unchecked.
int32_t sampleKindFromFormat(const FormatCodecPropertyInterface* p) {
  const auto* choice = dynamic_cast<const FormatCodecChoiceProperty*>(p);
  if (!choice) return kSampleUnspecified;
  switch (choice->value()) {
    case FormatCodecSampleFormatProperty::kFloatingPoint: return kSampleFloat;
    case FormatCodecSampleFormatProperty::kUnsignedInteger: return kSampleUnsigned;
    case FormatCodecSampleFormatProperty::kSignedInteger: return kSampleSigned;
    default: return kSampleUnspecified;
  }
}

// Orientation codes 4 to 7 exchange width and height; the other codes keep the axes as stored.
bool swapsAxes(int32_t orientation) { return orientation >= 4 && orientation <= 7; }

}  // namespace

FileReadDescriptorRep::~FileReadDescriptorRep() = default;

// file_ is allocated here and released only by the destructor, so the other methods dereference it
// without a check.
FileReadDescriptorImp::FileReadDescriptorImp() : file_(std::make_unique<FileSpecifier>()) {}

FileReadDescriptorImp::~FileReadDescriptorImp() {
  // Frames use their read file's decoder state: the frame goes first.
  model_.reset();
  file_.reset();
  frame_.reset();
  readFile_.reset();
}

CompanionFileLocator* FileReadDescriptorImp::sessionLocator() const {
  TESSASession* s = TESSASession::instance();
  return s ? s->companionFileLocator() : nullptr;
}

// A stream source is refused because only a file can be opened a second time. The copy gets its
// own clone of the model and its own read file and frame. If the source is closed, the copy starts
// closed too and ensureOpen() opens it later from the copied specifier, codec and index.
void FileReadDescriptorImp::copyFrom(const FileReadDescriptorRep& otherRep) {
  const auto* other = dynamic_cast<const FileReadDescriptorImp*>(&otherRep);
  if (!other || other->fromStream_) raise(kDescriptorCopy, ExceptionText::kDescriptorCopy);
  frame_.reset();
  readFile_.reset();
  *file_ = *other->file_;
  codec_ = other->codec_;
  model_.reset(other->model_ ? other->model_->clone() : nullptr);
  frameIndex_ = other->frameIndex_;
  if (other->readFile_ && codec_) {
    readFile_.reset(codec_->reopen(*other->readFile_));
    if (readFile_) frame_.reset(readFile_->openFrame(frameIndex_));
  }
}

// Reports failure by returning false, where the file overloads raise. The codec must both announce
// the stream option and implement the streaming interface.
bool FileReadDescriptorImp::openStream(DataStreamInterface* stream, ImageFormatCodec* codec) {
  auto* streaming = dynamic_cast<ImageFormatCodecStreamingInterface*>(codec);
  if (!codec || !stream || !codec->supportsOption(ImageFormatCodec::kStreamOption) || !streaming)
    return false;
  frame_.reset();
  readFile_.reset(streaming->openStreamForRead(stream));
  codec_ = codec;
  // Stops ensureOpen() from reopening by file name once the read file is gone, so close() is final
  // for a stream descriptor.
  fromStream_ = true;
  frameIndex_ = -1;
  if (!readFile_) return false;
  return selectFrame(0);
}

bool FileReadDescriptorImp::open(const FileSpecifier& file, CompanionFileLocator* locator) {
  ImageFormatCodec* chosen = nullptr;
  if (!file.name().isEmpty()) {
    if (TESSASession* s = TESSASession::instance()) s->identifyFormat(file, chosen);
  }
  // chosen is still null when the name is empty, when there is no session, or when the session set
  // no codec; all three raise the same code.
  if (!chosen) raise(kDescriptorNoCodec);
  return open(file, chosen, locator);
}

bool FileReadDescriptorImp::open(const FileSpecifier& file, ImageFormatCodec* codec,
                                 CompanionFileLocator* locator) {
  if (file.name().isEmpty() || !codec) raise(kDescriptorNoCodec);
  frame_.reset();
  readFile_.reset();
  *file_ = file;
  codec_ = codec;
  // Must precede selectFrame(0). With an old index of 0 left in place, ensureOpen() would open
  // frame 0 of the new file, selectFrame() would take it as already selected, and the model would
  // remain the previous file's.
  frameIndex_ = -1;
  // The locator is not stored: it serves this opening only, and a reopen after close() uses the
  // session's.
  if (!locator) locator = sessionLocator();
  IdentifyResult result = codec->identify(*file_, locator);
  if (result == kNotRecognized) raise(kDescriptorNotRecognized);
  if (result == kUnsupportedVariant) raise(kDescriptorUnsupportedVariant);
  readFile_.reset(locator ? codec->openForRead(*file_, locator) : codec->openForRead(*file_));
  // A file its codec recognised but cannot open, or that has no frame,
  // must not yield a descriptor over nothing.
  if (!readFile_ || !selectFrame(0)) raise(kDescriptorNoFrame);
  return true;
}

// A non-null result vouches for the read file only; the frame may still have failed to open, which
// is why requireFrame() tests both. Reopening leaves model_ untouched, as it still describes the
// frame at frameIndex_.
ReadImageFileInterface* FileReadDescriptorImp::ensureOpen() {
  if (!readFile_) {
    if (!codec_ || fromStream_) return nullptr;
    CompanionFileLocator* locator = sessionLocator();
    readFile_.reset(locator ? codec_->openForRead(*file_, locator) : codec_->openForRead(*file_));
    if (!readFile_) return nullptr;
  }
  if (!frame_ && frameIndex_ >= 0) frame_.reset(readFile_->openFrame(frameIndex_));
  return readFile_.get();
}

ReadImageFileFrameInterface& FileReadDescriptorImp::requireFrame() {
  if (!ensureOpen() || !frame_) raise(kDescriptorNoFrame);
  return *frame_;
}

ReadImageFileFrameInterface& FileReadDescriptorImp::frame() { return requireFrame(); }

// The specifier, codec, model and index survive, so dataModel() and frameIndex() keep answering
// and the next frame query on a file reopens it. The frame goes before the read file whose decoder
// state it uses.
void FileReadDescriptorImp::close() {
  frame_.reset();
  readFile_.reset();
}

void FileReadDescriptorImp::getFileSpecifier(FileSpecifier& out) const { out = *file_; }

void FileReadDescriptorImp::getSize(Size& out) {
  requireFrame().getDimensions(out.height, out.width);
}

int32_t FileReadDescriptorImp::orientation() { return requireFrame().orientation(); }

// A frame stored 640 wide and 480 high with orientation 6 is reported as 480 wide and 640 high;
// with orientation 3 it stays 640 by 480.
void FileReadDescriptorImp::getOrientedSize(Size& out) {
  ReadImageFileFrameInterface& f = requireFrame();
  f.getDimensions(out.height, out.width);
  if (swapsAxes(f.orientation())) std::swap(out.width, out.height);
}

const DataModel& FileReadDescriptorImp::dataModel() const {
  if (!model_) raise(kDescriptorNoFrame);
  return *model_;
}

ImageFormatCodec* FileReadDescriptorImp::codec() const { return codec_; }

int32_t FileReadDescriptorImp::numFrames() {
  ReadImageFileInterface* f = ensureOpen();
  if (!f) raise(kDescriptorNoFrame);
  return f->numFrames();
}

int32_t FileReadDescriptorImp::frameIndex() const { return frameIndex_; }

bool FileReadDescriptorImp::selectFrame(int32_t index) {
  if (!ensureOpen()) return false;
  // The index alone is not enough: after a failed reopen it can match while no frame is held, and
  // then the frame has to be opened again.
  if (index == frameIndex_ && frame_) return true;
  std::unique_ptr<ReadImageFileFrameInterface> fresh(readFile_->openFrame(index));
  // On failure the old frame, its model and its index stay together, so
  // that a later reopen finds the frame that is still described.
  if (!fresh) return false;
  // Built before any member changes, so an exception here also leaves the old frame, model and
  // index in step.
  std::unique_ptr<DataModel> model(buildDataModel(*fresh));
  frame_ = std::move(fresh);
  model_ = std::move(model);
  frameIndex_ = index;
  return true;
}

// The caller owns the returned model. Colour kinds without a case of their own get a generic model
// made from the sample format, data type and bits per pixel.
DataModel* FileReadDescriptorImp::buildDataModel(const ReadImageFileFrameInterface& f) const {
  switch (f.colourKind()) {
    case kColourRgb:
      return new RgbModel(f.bitsPerPixel());
    case kColourPalette: {
      // The clamp keeps the count within both fixed arrays below: a reported 300 becomes 256, and
      // a negative count becomes 0, which skips getPalette().
      int32_t n = std::clamp(f.paletteCount(), 0, 256);
      uint8_t triples[3 * 256] = {};
      if (n > 0) f.getPalette(n, triples);
      Rgba entries[256];
      for (int32_t i = 0; i < n; ++i)
        entries[i] = makeRgba(triples[3 * i], triples[3 * i + 1], triples[3 * i + 2]);
      return new RgbPalettedModel(f.bitsPerPixel(), n, entries);
    }
    case kColourGray:
      return new RgbGrayModel();
    case kColourBitonal:
      return new BitonalModel();
    default: {
      // The property belongs to the caller, so it is held in a unique_ptr while its value is read;
      // a null one gives the unspecified kind.
      std::unique_ptr<FormatCodecPropertyInterface> format(f.property(kPropertySampleFormat));
      return new DataModel(sampleKindFromFormat(format.get()), f.dataType(), f.bitsPerPixel());
    }
  }
}

// The tests run in order of precedence: a stream answers 5 whatever its frame implements, and a
// frame with both interfaces answers 2, not 1.
int32_t FileReadDescriptorImp::accessKind() {
  ReadImageFileFrameInterface& f = requireFrame();
  if (fromStream_) return 5;
  if (dynamic_cast<SubSamplingInterface*>(&f)) return 2;
  if (dynamic_cast<DirectTileReadInterface*>(&f)) return 1;
  return 0;
}

FormatCodecPropertySetIterator* FileReadDescriptorImp::properties() {
  return requireFrame().properties();
}

FormatCodecPropertyInterface* FileReadDescriptorImp::property(StringBuffer name) {
  return requireFrame().property(name);
}

FormatCodecPropertyInterface* FileReadDescriptorImp::property(int32_t type) {
  return requireFrame().property(type);
}

// The raw iterator needs no guard, since ReadRowProviderImp owns it even when its constructor
// raises.
RowProviderInterface* FileReadDescriptorImp::createRowProvider() {
  ReadImageFileFrameInterface& f = requireFrame();
  RowIteratorInterface* rows = f.createRowIterator(dataModel());
  if (!rows) raise(kDescriptorNoFrame, "FileReadDescriptorImp::createRowProvider");
  return new ReadRowProviderImp(rows, dataModel());
}

// Bounds are passed row first and are inclusive. Origin x 10, y 20 with a size 100 wide and 50
// high gives first (20, 10) and last (69, 109). An iterator without sub-region support raises code
// 6, and the unique_ptr frees it.
RowProviderInterface* FileReadDescriptorImp::createRowProvider(const Point& origin, const Size& size) {
  ReadImageFileFrameInterface& f = requireFrame();
  std::unique_ptr<RowIteratorInterface> rows(f.createRowIterator(dataModel()));
  auto* region = dynamic_cast<SubRegionRowIteratorInterface*>(rows.get());
  if (!region) raise(kDescriptorNoFrame, "FileReadDescriptorImp::createRowProvider");
  region->setFirst(origin.y, origin.x);
  region->setLast(origin.y + size.height - 1, origin.x + size.width - 1);
  return new ReadRowProviderImp(rows.release(), dataModel());
}

// Origin and size are in full-frame coordinates, while subsampledSize is the size the region is
// delivered at; createScaledRowProvider() passes the whole frame with a smaller output size.
RowProviderInterface* FileReadDescriptorImp::createRowProvider(const Point& origin, const Size& size,
                                                               const Size& subsampledSize) {
  ReadImageFileFrameInterface& f = requireFrame();
  std::unique_ptr<RowIteratorInterface> rows(f.createRowIterator(dataModel()));
  auto* region = dynamic_cast<SubSamplingRowIteratorInterface*>(rows.get());
  if (!region) raise(kDescriptorNoFrame, "FileReadDescriptorImp::createRowProvider");
  region->setSubSampledSize(subsampledSize);
  region->setFirst(origin.y, origin.x);
  region->setLast(origin.y + size.height - 1, origin.x + size.width - 1);
  return new ReadRowProviderImp(rows.release(), dataModel());
}

bool FileReadDescriptorImp::reducedSize(int32_t denominator, Size& out) {
  auto* reduced = dynamic_cast<ReducedDecodeInterface*>(&requireFrame());
  return reduced && reduced->reducedSize(denominator, out);
}

// Falls back to full-size rows when the frame lacks this reduction, so a caller has to read the
// provider's size() and not assume 1/denominator.
RowProviderInterface* FileReadDescriptorImp::createReducedRowProviderAt(int32_t denominator) {
  auto* reduced = dynamic_cast<ReducedDecodeInterface*>(&requireFrame());
  Size size;
  if (!reduced || !reduced->reducedSize(denominator, size)) return createRowProvider();
  RowIteratorInterface* rows = reduced->createReducedRowIterator(dataModel(), denominator);
  if (!rows) raise(kDescriptorNoFrame, "FileReadDescriptorImp::createReducedRowProvider");
  return new ReadRowProviderImp(rows, dataModel());
}

// Tries the strongest reduction first, so the first fit is the smallest adequate size. If a 4000
// by 3000 frame offers 500 by 375 and 1000 by 750, a minimum of 900 by 600 rejects 8 and picks 4.
RowProviderInterface* FileReadDescriptorImp::createReducedRowProvider(const Size& minimum) {
  for (int32_t denominator : {8, 4, 2}) {
    Size size;
    if (reducedSize(denominator, size) && size.width >= minimum.width && size.height >= minimum.height)
      return createReducedRowProviderAt(denominator);
  }
  return createRowProvider();
}

// Kinds 1 to 3 are answered by the frame, kind 4 by the codec; an unknown kind gives false. Even
// kind 0 needs a frame that opens, or the call raises.
bool FileReadDescriptorImp::supportsAccess(int32_t kind) {
  ReadImageFileFrameInterface& f = requireFrame();
  switch (kind) {
    case 0: return true;
    case 1: return f.supportsAccess(kAccessDirectTiles);
    case 2: return f.supportsAccess(kAccessReserved);
    case 3: return f.supportsAccess(kAccessRowsFromAnyRow);
    case 4: return codec_ && codec_->supportsProperty(kPropertyAssociation, StringBuffer());
    default: return false;
  }
}

// The scale applies to the stored axes, and orientation is handled last. The target is checked
// before any decoding starts, then the cheapest available decode supplies rows that are scaled
// only if their size differs from the target.
RowProviderInterface* FileReadDescriptorImp::createScaledRowProvider(double scale,
                                                                     int32_t resampler) {
  ReadImageFileFrameInterface& f = requireFrame();
  Size full;
  f.getDimensions(full.height, full.width);
  const char* where = "FileReadDescriptorImp::createScaledRowProvider";
  // A scale that is not a finite positive number, or a target that does
  // not fit 32 bits or the allocation limit, has no sound answer.
  if (!std::isfinite(scale) || !(scale > 0)) raise(9, where);
  // Truncates but never drops below one pixel: 640 by 480 at 0.001 gives 0.64 and 0.48, hence 1 by
  // 1. The values stay doubles until the range check, because converting an out-of-range double to
  // int32_t is undefined.
  double tw = std::max(1.0, std::trunc(full.width * scale));
  double th = std::max(1.0, std::trunc(full.height * scale));
  if (tw > INT32_MAX || th > INT32_MAX) raise(9, where);
  Size target;
  target.width = static_cast<int32_t>(tw);
  target.height = static_cast<int32_t>(th);
  int64_t rowBytes = alignedRowBytes(target.width, dataModel().dataType());
  int64_t total = 0;
  // A negative row size counts as failure, and checkedMul() catches overflow before the total is
  // compared with the limit.
  if (rowBytes < 0 || !checkedMul(rowBytes, target.height, total) || total > kMaxAllocationBytes)
    raise(9, where);

  bool reduced = (resampler & kReducedDecodeFlag) != 0;
  // The flag shares the integer with the filter code and must be removed before the code reaches
  // createScaledProvider(): 0x103 means reduced decoding with resampler 3.
  resampler &= ~kReducedDecodeFlag;
  std::unique_ptr<RowProviderInterface> provider;
  Size from = full;
  auto* sampling = dynamic_cast<SubSamplingInterface*>(&f);
  Size direct, before;
  if (reduced && dynamic_cast<ReducedDecodeInterface*>(&f)) {
    provider.reset(createReducedRowProvider(target));
    // Asks the provider for its size because createReducedRowProvider() may have returned
    // full-size rows.
    from = provider->size();
  } else if (sampling && sampling->subSampledSizes(full, target, direct, before)) {
    // When the frame can subsample straight to the target, no scaling stage is needed; otherwise
    // it decodes to the intermediate size in before, and the scaler covers the rest.
    if (direct == target) {
      provider.reset(createRowProvider(Point(), full, target));
      from = target;
    } else {
      provider.reset(createRowProvider(Point(), full, before));
      from = before;
    }
  } else {
    provider.reset(createRowProvider());
  }
  if (!provider) return nullptr;
  // Ownership of the input passes on through release(), also if the call raises. A null result
  // means the data model has no resampler, and the caller then receives null.
  if (from != target) provider.reset(createScaledProvider(provider.release(), target, resampler));
  if (!provider) return nullptr;
  // Comes after scaling because target and from are both measured in stored axes; code 0 needs no
  // filter.
  if (int32_t o = f.orientation()) provider.reset(createReorientedProvider(provider.release(), o));
  return provider.release();
}

// Answers from the current state without reopening; a closed descriptor gives true.
bool FileReadDescriptorImp::readFileFlag() const { return readFile_ ? readFile_->readFileFlag() : true; }

FileSpecifier FileReadDescriptorImp::getReadFileSpecifier() const {
  return readFile_ ? readFile_->getFileSpecifier() : *file_;
}

// The result of open() can be ignored, since it either returns true or raises.
FileReadDescriptor::FileReadDescriptor(const FileSpecifier& file)
    : rep_(std::make_unique<FileReadDescriptorImp>()) {
  rep_->open(file, nullptr);
}

// Turns the false result of openStream() into an exception, so no handle exists without a selected
// frame.
FileReadDescriptor::FileReadDescriptor(DataStreamInterface* stream, ImageFormatCodec* codec)
    : rep_(std::make_unique<FileReadDescriptorImp>()) {
  if (!rep_->openStream(stream, codec)) raise(kDescriptorNoFrame);
}

// The type is checked before a new representation is made; copyFrom() then also refuses a source
// opened on a stream.
FileReadDescriptor::FileReadDescriptor(const FileReadDescriptor& other) {
  if (!dynamic_cast<const FileReadDescriptorImp*>(other.rep_.get()))
    raise(kDescriptorCopy, ExceptionText::kDescriptorCopy);
  rep_ = std::make_unique<FileReadDescriptorImp>();
  rep_->copyFrom(*other.rep_);
}

FileReadDescriptor::~FileReadDescriptor() = default;

// The reduced-size calls are not part of FileReadDescriptorRep, hence the cast here and in the two
// methods below.
RowProviderInterface* FileReadDescriptor::createReducedRowProvider(const Size& minimum) {
  if (auto* imp = dynamic_cast<FileReadDescriptorImp*>(rep_.get()))
    return imp->createReducedRowProvider(minimum);
  return rep_->createRowProvider();
}

bool FileReadDescriptor::reducedSize(int32_t denominator, Size& out) {
  auto* imp = dynamic_cast<FileReadDescriptorImp*>(rep_.get());
  return imp && imp->reducedSize(denominator, out);
}

RowProviderInterface* FileReadDescriptor::createReducedRowProviderAt(int32_t denominator) {
  if (auto* imp = dynamic_cast<FileReadDescriptorImp*>(rep_.get()))
    return imp->createReducedRowProviderAt(denominator);
  return rep_->createRowProvider();
}

// A given codec works without a session, just with a null locator. Without a codec the session is
// needed, and its absence reads as not recognized.
IdentifyResult FileReadDescriptor::identifyFormat(const FileSpecifier& file, ImageFormatCodec* codec) {
  TESSASession* s = TESSASession::instance();
  if (codec) return codec->identify(file, s ? s->companionFileLocator() : nullptr);
  if (!s) return kNotRecognized;
  ImageFormatCodec* chosen = nullptr;
  return s->identifyFormat(file, chosen);
}

}  // namespace Tessa
