#pragma once
// Writing one PNG image from a row iterator, to a local file or a stream.

#include <cstdint>
#include <memory>
#include <vector>

#include "tessa/codec/property.h"
#include "tessa/codec/write_interfaces.h"
#include "tessa/correlation/companion_write.h"

namespace Tessa {

class DataStreamInterface;
class PngFormatCodec;

class PngWriteFileFrame : public WriteImageFileFrameInterface {
 public:
  PngWriteFileFrame() = default;
  // A frame of a named output also offers the world and resource
  // correlations among its default properties.
  PngWriteFileFrame(const PngFormatCodec* codec, const FileSpecifier& file);

  void setSize(int32_t height, int32_t width) override;
  void setColourKind(int32_t kind) override;
  void setBitsPerPixel(int32_t bits) override { bitsPerPixel_ = bits; }
  void setBitsUsed(int32_t bits) override { bitsUsed_ = bits; }
  void setPaletteCount(int32_t count) override;
  // Copies paletteCount() triples.
  void setPalette(const uint8_t* triples) override;
  // The compression level, 6 selected, and the offered correlations.
  FormatCodecPropertySetIterator* defaultProperties() const override;
  FormatCodecPropertyInterface* createProperty(const StringBuffer& name) const override;
  FormatCodecPropertyInterface* createProperty(int32_t type) const override;
  // Gray significant bits only for gray, the histogram only for palettes,
  // other named properties always; typed ones of types 2, 3, 6 and 8, and
  // valid correlations (written as companion files beside the output).
  bool addProperty(const FormatCodecPropertyInterface& property) override;
  void clearProperties() override;
  bool isReady() const override;

  int32_t height() const { return height_; }
  int32_t width() const { return width_; }
  int32_t colourKind() const { return colourKind_; }
  int32_t bitsUsed() const { return bitsUsed_; }
  int32_t bitsPerPixel() const { return bitsPerPixel_; }
  int32_t paletteCount() const { return paletteCount_; }
  const std::vector<uint8_t>& palette() const { return palette_; }
  const FormatCodecPropertySetIterator& propertySet() const { return properties_; }
  const FormatCodecPropertySetIterator& correlations() const { return correlations_; }

 private:
  int32_t height_ = 0;
  int32_t width_ = 0;
  int32_t colourKind_ = 0;  // unset
  int32_t bitsPerPixel_ = 0;
  int32_t bitsUsed_ = 0;
  int32_t paletteCount_ = 0;
  std::vector<uint8_t> palette_;
  FormatCodecPropertySetIterator properties_;
  FormatCodecPropertySetIterator correlations_;
  std::shared_ptr<const CompanionWriteOffer> offer_;
};

class PngWriteFile : public WriteImageFileInterface {
 public:
  explicit PngWriteFile(const PngFormatCodec* codec);
  // Writes to a stream, which is closed after writing.
  PngWriteFile(const PngFormatCodec* codec, DataStreamInterface* stream);

  WriteImageFileFrameInterface* createFrame() override;
  ImageFormatCodec* codec() const override;
  bool setFileSpecifier(const FileSpecifier& file) override;
  const FileSpecifier& fileSpecifier() const override { return file_; }
  // Raises FormatCodecException for settings PNG cannot hold and
  // FileIOException when the output fails; a failed file is removed.
  void writeFrame(WriteImageFileFrameInterface& frame, RowIteratorInterface& rows) override;

 private:
  // Writes the frame's correlations beside the output file.
  void writeCompanions(const PngWriteFileFrame& frame) const;

  const PngFormatCodec* codec_;
  FileSpecifier file_;
  DataStreamInterface* stream_ = nullptr;
  bool written_ = false;
};

}  // namespace Tessa
