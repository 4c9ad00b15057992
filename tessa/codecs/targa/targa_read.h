#pragma once
// Reading a Targa file: the read file owns the decoder; its one frame and
// the frame's row iterators use it. Rows come in stored order and
// orientation() says where the first stored row belongs (code 2, bottom
// row first, for most files); turning them upright is the consumer's job.

#include <memory>
#include <vector>

#include "tessa/codec/decode_damage.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/codecs/targa/targa_decoder.h"

namespace Tessa {
class CompanionFileLocator;
class CorrelationPropertySetIterator;
}  // namespace Tessa

class TargaReadFile : public Tessa::ReadImageFileInterface {
 public:
  TargaReadFile(Tessa::ImageFormatCodec* codec, const Tessa::FileSpecifier& file,
                Tessa::CompanionFileLocator* locator);
  ~TargaReadFile() override;
  Tessa::ImageFormatCodec* codec() const override { return codec_; }
  const Tessa::FileSpecifier& fileSpecifier() const override { return file_; }
  // 1 for a file this codec decodes, else 0.
  int32_t numFrames() const override;
  Tessa::ReadImageFileFrameInterface* openFrame(int32_t index) override;

 private:
  Tessa::ImageFormatCodec* codec_;
  Tessa::FileSpecifier file_;
  std::unique_ptr<TessaCodecs::TargaDecoder> decoder_;  // null when not decodable
  // Companion-file correlations, or none.
  std::unique_ptr<Tessa::CorrelationPropertySetIterator> correlations_;
};

class TargaReadFileFrame : public Tessa::ReadImageFileFrameInterface, public Tessa::DecodeDamageInterface {
 public:
  // Tells the correlations (used, not owned; may be null) the image size
  // and lets them read their files.
  TargaReadFileFrame(TessaCodecs::TargaDecoder& decoder, Tessa::CorrelationPropertySetIterator* correlations);
  bool supportsAccess(int32_t mode) const override { return mode == Tessa::kAccessSequentialRows; }
  int32_t frameSpecificValue() const override { return 0; }
  void getDimensions(int32_t& height, int32_t& width) const override;
  int32_t colourKind() const override { return decoder_.colourKind(); }
  int32_t dataType() const override;
  int32_t bitsPerPixel() const override;
  int32_t orientation() const override { return decoder_.header().orientationCode(); }
  int32_t paletteCount() const override { return decoder_.paletteCount(); }
  void getPalette(int32_t count, uint8_t* triples) const override;
  Tessa::RowIteratorInterface* createRowIterator(const Tessa::DataModel& model) override;
  Tessa::FormatCodecPropertySetIterator* properties() const override;
  Tessa::FormatCodecPropertyInterface* property(const Tessa::StringBuffer& name) const override;
  Tessa::FormatCodecPropertyInterface* property(int32_t type) const override;

  const Tessa::DecodeDamage& decodeDamage() const override { return decoder_.damage(); }

 private:
  void collect(Tessa::FormatCodecPropertySetIterator& set) const;

  TessaCodecs::TargaDecoder& decoder_;
  Tessa::CorrelationPropertySetIterator* correlations_;
};

class TargaRowIterator : public Tessa::RowIteratorInterface {
 public:
  explicit TargaRowIterator(TessaCodecs::TargaDecoder& decoder);
  int32_t rowBytes() const override { return static_cast<int32_t>(row_.size()); }
  void copyRow(Tessa::DataBuffer& buffer) override;
  bool next() override;
  int32_t numRows() const override { return height_; }
  int32_t numColumns() const override { return width_; }
  void start() override;
  void finish() override;

 private:
  TessaCodecs::TargaDecoder& decoder_;
  int32_t height_, width_;
  int32_t current_ = 0;
  std::vector<uint8_t> row_;
};
