#pragma once
// An opened JPEG file and its single frame.

#include <memory>

#include "tessa/codec/property.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/codec/reduced_decode.h"
#include "tessa/codecs/jfif/jfif_library.h"

namespace Tessa {

class DataStreamInterface;
class JfifDecoder;
struct JfifStreamGate;

class JfifReadFile : public ReadImageFileInterface {
 public:
  JfifReadFile(ImageFormatCodec* codec, const FileSpecifier& file, const JfifDecodeLimits& limits);
  // Reads the stream (set to reading here) and closes it when destroyed.
  JfifReadFile(ImageFormatCodec* codec, DataStreamInterface* stream,
               const JfifDecodeLimits& limits);
  ~JfifReadFile() override;

  ImageFormatCodec* codec() const override { return codec_; }
  const FileSpecifier& fileSpecifier() const override { return file_; }
  int32_t numFrames() const override { return frames_; }
  // Raises FormatCodecException code 8 when the header cannot be read.
  ReadImageFileFrameInterface* openFrame(int32_t index) override;

 private:
  ImageFormatCodec* codec_;
  FileSpecifier file_;
  DataStreamInterface* stream_ = nullptr;
  bool fromStream_ = false;
  JfifDecodeLimits limits_;
  int32_t frames_ = 0;
};

class JfifReadFileFrame : public ReadImageFileFrameInterface, public ReducedDecodeInterface {
 public:
  JfifReadFileFrame(const FileSpecifier& file, const JfifDecodeLimits& limits);
  JfifReadFileFrame(DataStreamInterface* stream, const JfifDecodeLimits& limits);
  ~JfifReadFileFrame() override;

  bool supportsAccess(int32_t mode) const override { return mode == kAccessSequentialRows; }
  int32_t frameSpecificValue() const override { return 0; }
  void getDimensions(int32_t& height, int32_t& width) const override;
  int32_t colourKind() const override { return colourKind_; }
  int32_t dataType() const override { return dataType_; }
  int32_t bitsPerPixel() const override { return bitsPerPixel_; }
  int32_t orientation() const override { return 0; }
  int32_t paletteCount() const override { return 0; }
  void getPalette(int32_t, uint8_t*) const override {}
  // Null when the file could not be opened, for JPEGs of 2 or more than 4
  // components, and on a stream while another iterator is alive.
  RowIteratorInterface* createRowIterator(const DataModel& model) override;
  FormatCodecPropertySetIterator* properties() const override;
  FormatCodecPropertyInterface* property(const StringBuffer& name) const override;
  FormatCodecPropertyInterface* property(int32_t type) const override;

  bool reducedSize(int32_t denominator, Size& out) const override;
  RowIteratorInterface* createReducedRowIterator(const DataModel& model,
                                                 int32_t denominator) override;

 private:
  void describe();
  std::unique_ptr<JfifDecoder> takeDecoder();

  FileSpecifier file_;
  DataStreamInterface* stream_ = nullptr;
  JfifDecodeLimits limits_;
  std::shared_ptr<JfifStreamGate> gate_;
  std::unique_ptr<JfifDecoder> prepared_;
  FormatCodecPropertySetIterator properties_;
  int32_t height_ = 0;
  int32_t width_ = 0;
  int32_t colourKind_ = 0;
  int32_t dataType_ = 0;
  int32_t bitsPerPixel_ = 0;
  int32_t reducedWidth_[4] = {};
  int32_t reducedHeight_[4] = {};
};

}  // namespace Tessa
