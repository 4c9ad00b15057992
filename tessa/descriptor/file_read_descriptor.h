#pragma once

#include "tessa/tessa_export.h"

// How an application opens an image file: the descriptor finds the codec
// that reads it, opens the file and its first frame, builds the frame's
// data model and hands out row providers (top row first for every codec
// but Targa, whose rows keep their stored order while orientation() says
// where the first stored row belongs).
//
//   Tessa::FileReadDescriptor d(Tessa::FileSpecifier::forPath(path));  // raises on failure
//   std::unique_ptr<Tessa::RowProviderInterface> rows(d.createRowProvider());

#include <cstdint>
#include <memory>

#include "tessa/codec/format_codec.h"
#include "tessa/rows/row_provider.h"
#include "tessa/session/string_buffer.h"

namespace Tessa {

class CompanionFileLocator;
class DataModel;
class DataStreamInterface;
class FormatCodecPropertyInterface;
class FormatCodecPropertySetIterator;
class ReadImageFileFrameInterface;
class ReadImageFileInterface;

// FileDescriptorException codes.
enum DescriptorError : int32_t {
  kDescriptorNotRecognized = 4,
  kDescriptorUnsupportedVariant = 5,
  kDescriptorNoFrame = 6,  // identified, but no frame could be opened or read
  kDescriptorCopy = 7,
  kDescriptorNoCodec = 8,
};

class TESSA_EXPORT FileReadDescriptorRep {
 public:
  virtual void copyFrom(const FileReadDescriptorRep& other) = 0;
  virtual bool openStream(DataStreamInterface* stream, ImageFormatCodec* codec) = 0;
  virtual bool open(const FileSpecifier& file, ImageFormatCodec* codec,
                    CompanionFileLocator* locator) = 0;
  virtual bool open(const FileSpecifier& file, CompanionFileLocator* locator) = 0;
  virtual ReadImageFileInterface* ensureOpen() = 0;
  virtual void close() = 0;
  virtual void getFileSpecifier(FileSpecifier& out) const = 0;
  virtual void getSize(Size& out) = 0;
  virtual int32_t orientation() = 0;
  virtual void getOrientedSize(Size& out) = 0;
  virtual const DataModel& dataModel() const = 0;
  virtual ImageFormatCodec* codec() const = 0;
  virtual int32_t numFrames() = 0;
  virtual int32_t frameIndex() const = 0;
  virtual bool selectFrame(int32_t index) = 0;
  virtual int32_t accessKind() = 0;
  virtual FormatCodecPropertySetIterator* properties() = 0;
  virtual FormatCodecPropertyInterface* property(StringBuffer name) = 0;
  virtual FormatCodecPropertyInterface* property(int32_t type) = 0;
  virtual RowProviderInterface* createRowProvider() = 0;
  virtual RowProviderInterface* createScaledRowProvider(double scale, int32_t resampler) = 0;
  virtual bool readFileFlag() const = 0;
  virtual FileSpecifier getReadFileSpecifier() const = 0;
  virtual ~FileReadDescriptorRep();
};

class TESSA_EXPORT FileReadDescriptorImp : public FileReadDescriptorRep {
 public:
  FileReadDescriptorImp();
  FileReadDescriptorImp(const FileReadDescriptorImp&) = delete;
  FileReadDescriptorImp& operator=(const FileReadDescriptorImp&) = delete;

  // Raises FileDescriptorException code 7 for another representation or
  // one opened on a stream.
  void copyFrom(const FileReadDescriptorRep& other) override;
  bool openStream(DataStreamInterface* stream, ImageFormatCodec* codec) override;
  // Raises FileDescriptorException: 8 for an empty name, 4 when the codec
  // does not recognise the file, 5 for an unsupported variant, 6 when no
  // frame 0 can be opened.
  bool open(const FileSpecifier& file, ImageFormatCodec* codec,
            CompanionFileLocator* locator) override;
  // As above after asking the session for the codec (8 when none).
  bool open(const FileSpecifier& file, CompanionFileLocator* locator) override;
  // Reopens a closed descriptor at its frame; null when that fails.
  ReadImageFileInterface* ensureOpen() override;
  void close() override;
  void getFileSpecifier(FileSpecifier& out) const override;
  void getSize(Size& out) override;
  int32_t orientation() override;
  void getOrientedSize(Size& out) override;
  const DataModel& dataModel() const override;
  ImageFormatCodec* codec() const override;
  int32_t numFrames() override;
  int32_t frameIndex() const override;
  bool selectFrame(int32_t index) override;
  int32_t accessKind() override;
  FormatCodecPropertySetIterator* properties() override;
  FormatCodecPropertyInterface* property(StringBuffer name) override;
  FormatCodecPropertyInterface* property(int32_t type) override;
  // Raises FileDescriptorException code 6 when the frame gives no row
  // iterator.
  RowProviderInterface* createRowProvider() override;
  RowProviderInterface* createScaledRowProvider(double scale, int32_t resampler) override;
  bool readFileFlag() const override;
  FileSpecifier getReadFileSpecifier() const override;
  ~FileReadDescriptorImp() override;

  // The current frame, reopening when closed (raises code 6 when that
  // fails).
  ReadImageFileFrameInterface& frame();
  bool isFromStream() const { return fromStream_; }
  // 0: rows in order; 1: direct tiles; 2: the frame's mode 3; 3: rows from
  // any row; 4: the codec's property type 5.
  bool supportsAccess(int32_t kind);
  // A provider over a region, through a sub-region row iterator.
  RowProviderInterface* createRowProvider(const Point& origin, const Size& size);
  RowProviderInterface* createRowProvider(const Point& origin, const Size& size,
                                          const Size& subsampledSize);
  // Rows decoded directly at the smallest reduced size of the frame (a
  // ReducedDecodeInterface) that still covers `minimum` on both sides;
  // createRowProvider() when there is none.
  RowProviderInterface* createReducedRowProvider(const Size& minimum);
  // The frame's size at 1/denominator (2, 4 or 8); false when it has none.
  bool reducedSize(int32_t denominator, Size& out);
  // Rows decoded at 1/denominator; createRowProvider() when the frame has
  // no such size.
  RowProviderInterface* createReducedRowProviderAt(int32_t denominator);

 private:
  ReadImageFileFrameInterface& requireFrame();
  DataModel* buildDataModel(const ReadImageFileFrameInterface& frame) const;
  CompanionFileLocator* sessionLocator() const;

  std::unique_ptr<FileSpecifier> file_;
  ImageFormatCodec* codec_ = nullptr;
  std::unique_ptr<ReadImageFileInterface> readFile_;
  std::unique_ptr<ReadImageFileFrameInterface> frame_;
  std::unique_ptr<DataModel> model_;
  int32_t frameIndex_ = -1;
  bool fromStream_ = false;
};

// The handle applications hold; it owns one representation.
class TESSA_EXPORT FileReadDescriptor {
 public:
  // Opens the file (frame 0 selected) or raises FileDescriptorException.
  explicit FileReadDescriptor(const FileSpecifier& file);
  // Opens the stream (used, not owned) with `codec`, which must read
  // streams, or raises FileDescriptorException code 6.
  FileReadDescriptor(DataStreamInterface* stream, ImageFormatCodec* codec);
  FileReadDescriptor(const FileReadDescriptor& other);
  FileReadDescriptor& operator=(const FileReadDescriptor&) = delete;
  ~FileReadDescriptor();

  // With a codec: that codec's answer; with null: the session's, over all
  // registered codecs (the codec it chose is not reported). Never raises.
  static IdentifyResult identifyFormat(const FileSpecifier& file, ImageFormatCodec* codec);

  void close() { rep_->close(); }
  void getFileSpecifier(FileSpecifier& out) const { rep_->getFileSpecifier(out); }
  Size size() {
    Size s;
    rep_->getSize(s);
    return s;
  }
  void getSize(Size& out) { rep_->getSize(out); }
  int32_t orientation() { return rep_->orientation(); }
  void getOrientedSize(Size& out) { rep_->getOrientedSize(out); }
  const DataModel& dataModel() const { return rep_->dataModel(); }
  ImageFormatCodec* codec() const { return rep_->codec(); }
  int32_t numFrames() { return rep_->numFrames(); }
  int32_t frameIndex() const { return rep_->frameIndex(); }
  bool selectFrame(int32_t index) { return rep_->selectFrame(index); }
  int32_t accessKind() { return rep_->accessKind(); }
  FormatCodecPropertySetIterator* properties() { return rep_->properties(); }
  FormatCodecPropertyInterface* property(const StringBuffer& name) { return rep_->property(name); }
  FormatCodecPropertyInterface* property(int32_t type) { return rep_->property(type); }
  // The caller owns the provider and destroys it before the descriptor.
  RowProviderInterface* createRowProvider() { return rep_->createRowProvider(); }
  RowProviderInterface* createScaledRowProvider(double scale, int32_t resampler) {
    return rep_->createScaledRowProvider(scale, resampler);
  }
  // As FileReadDescriptorImp::createReducedRowProvider; other
  // representations give createRowProvider().
  RowProviderInterface* createReducedRowProvider(const Size& minimum);
  // As the representation's; false and createRowProvider() for others.
  bool reducedSize(int32_t denominator, Size& out);
  RowProviderInterface* createReducedRowProviderAt(int32_t denominator);
  bool readFileFlag() const { return rep_->readFileFlag(); }
  FileSpecifier getReadFileSpecifier() const { return rep_->getReadFileSpecifier(); }

  FileReadDescriptorRep& rep() const { return *rep_; }

 private:
  std::unique_ptr<FileReadDescriptorRep> rep_;
};

}  // namespace Tessa
