#pragma once
// An opened JPEG file and its single frame.

#include <memory>

#include "tessa/codec/decode_damage.h"
#include "tessa/codec/property.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/codec/reduced_decode.h"
#include "tessa/codecs/jfif/jfif_library.h"

namespace Tessa {

class CompanionFileLocator;
class CorrelationPropertySetIterator;
class DataStreamInterface;
class JfifDecoder;
struct JfifStreamGate;

class JfifReadFile : public ReadImageFileInterface {
 public:
  // Looks for the image's companion files (through `locator` when given).
  JfifReadFile(ImageFormatCodec* codec, const FileSpecifier& file, const JfifDecodeLimits& limits,
               CompanionFileLocator* locator = nullptr);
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
  // The companion-file correlations; none on a stream.
  std::unique_ptr<CorrelationPropertySetIterator> correlations_;
};

class JfifReadFileFrame : public ReadImageFileFrameInterface,
                          public ReducedDecodeInterface,
                          public DecodeDamageInterface {
 public:
  // Tells the correlations (used, not owned; may be null) the image size
  // and density and lets them read their files.
  JfifReadFileFrame(const FileSpecifier& file, const JfifDecodeLimits& limits,
                    CorrelationPropertySetIterator* correlations = nullptr);
  JfifReadFileFrame(DataStreamInterface* stream, const JfifDecodeLimits& limits);
  ~JfifReadFileFrame() override;

  bool supportsAccess(int32_t mode) const override { return mode == kAccessSequentialRows; }
  int32_t frameSpecificValue() const override { return 0; }
  void getDimensions(int32_t& height, int32_t& width) const override;
  int32_t colourKind() const override { return colourKind_; }
  int32_t dataType() const override { return dataType_; }
  int32_t bitsPerPixel() const override { return bitsPerPixel_; }
  // From the Exif block, as TIFF files give theirs; 0 without one.
  int32_t orientation() const override { return orientation_; }
  int32_t paletteCount() const override { return 0; }
  void getPalette(int32_t, uint8_t*) const override {}
  // Null when the file could not be opened, for JPEGs of 2 or more than 4
  // components, and on a stream while another iterator is alive.
  RowIteratorInterface* createRowIterator(const DataModel& model) override;
  // The density and comments, then the valid correlations.
  FormatCodecPropertySetIterator* properties() const override;
  FormatCodecPropertyInterface* property(const StringBuffer& name) const override;
  // The density (3) or the first valid correlation (7).
  FormatCodecPropertyInterface* property(int32_t type) const override;

  bool reducedSize(int32_t denominator, Size& out) const override;
  RowIteratorInterface* createReducedRowIterator(const DataModel& model,
                                                 int32_t denominator) override;
  const DecodeDamage& decodeDamage() const override { return *damage_; }

 private:
  void describe();
  void placeCorrelations();
  std::unique_ptr<JfifDecoder> takeDecoder();

  FileSpecifier file_;
  CorrelationPropertySetIterator* correlations_ = nullptr;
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
  int32_t orientation_ = 0;
  int32_t reducedWidth_[4] = {};
  int32_t reducedHeight_[4] = {};
  std::shared_ptr<DecodeDamage> damage_ = std::make_shared<DecodeDamage>();
};

}  // namespace Tessa
