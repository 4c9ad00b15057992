#pragma once
// Reading a GIF file: its first image as 8-bit palette rows, top row
// first. The read file keeps no file open; its frame and every row
// iterator open their own decoder.

#include <memory>
#include <vector>

#include "tessa/codec/read_interfaces.h"
#include "tessa/codecs/gif/gif_decoder.h"

namespace Tessa {
class CompanionFileLocator;
class CorrelationPropertySetIterator;
}  // namespace Tessa

class GifReadFile : public Tessa::ReadImageFileInterface {
 public:
  GifReadFile(Tessa::ImageFormatCodec* codec, const Tessa::FileSpecifier& file,
              Tessa::CompanionFileLocator* locator);
  ~GifReadFile() override;
  Tessa::ImageFormatCodec* codec() const override { return codec_; }
  const Tessa::FileSpecifier& fileSpecifier() const override { return file_; }
  // 1 when the file holds an image before its trailer or end, else 0.
  int32_t numFrames() const override { return frames_; }
  Tessa::ReadImageFileFrameInterface* openFrame(int32_t index) override;

 private:
  Tessa::ImageFormatCodec* codec_;
  Tessa::FileSpecifier file_;
  int32_t frames_ = 0;
  std::unique_ptr<Tessa::CorrelationPropertySetIterator> correlations_;  // or none
};

class GifReadFileFrame : public Tessa::ReadImageFileFrameInterface, public Tessa::DecodeDamageInterface {
 public:
  // Null when the file no longer opens as it did. Tells the correlations
  // (used, not owned; may be null) the image size.
  static GifReadFileFrame* open(const Tessa::FileSpecifier& file,
                                Tessa::CorrelationPropertySetIterator* correlations);

  bool supportsAccess(int32_t mode) const override { return mode == Tessa::kAccessSequentialRows; }
  int32_t frameSpecificValue() const override { return 1; }
  void getDimensions(int32_t& height, int32_t& width) const override;
  int32_t colourKind() const override;
  int32_t dataType() const override;
  int32_t bitsPerPixel() const override { return 8; }
  int32_t orientation() const override { return 0; }
  int32_t paletteCount() const override { return decoder_.info().paletteCount; }
  void getPalette(int32_t count, uint8_t* triples) const override;
  Tessa::RowIteratorInterface* createRowIterator(const Tessa::DataModel& model) override;
  Tessa::FormatCodecPropertySetIterator* properties() const override;
  Tessa::FormatCodecPropertyInterface* property(const Tessa::StringBuffer& name) const override;
  Tessa::FormatCodecPropertyInterface* property(int32_t type) const override;

  // Whether the image is stored interlaced (rows are delivered in picture
  // order either way).
  bool interlaced() const { return decoder_.info().interlaced; }
  const Tessa::DecodeDamage& decodeDamage() const override { return *damage_; }

 private:
  GifReadFileFrame(const Tessa::FileSpecifier& file, Tessa::CorrelationPropertySetIterator* correlations)
      : file_(file), correlations_(correlations) {}
  Tessa::FileSpecifier file_;
  Tessa::CorrelationPropertySetIterator* correlations_;
  TessaCodecs::GifDecoder decoder_;
  std::shared_ptr<Tessa::DecodeDamage> damage_ = std::make_shared<Tessa::DecodeDamage>();
};

class GifRowIterator : public Tessa::RowIteratorInterface {
 public:
  // Null when the file no longer opens as it did.
  static GifRowIterator* open(const Tessa::FileSpecifier& file,
                              std::shared_ptr<Tessa::DecodeDamage> damage = nullptr);

  int32_t rowBytes() const override { return width_; }
  void copyRow(Tessa::DataBuffer& buffer) override;
  bool next() override;
  int32_t numRows() const override { return height_; }
  int32_t numColumns() const override { return width_; }
  void start() override;
  void finish() override { decoder_.endPass(); }

 private:
  GifRowIterator() = default;
  TessaCodecs::GifDecoder decoder_;
  int32_t height_ = 0, width_ = 0, current_ = 0;
  std::vector<uint8_t> row_;
};
