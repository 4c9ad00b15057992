#pragma once
// Writing JPEG (JFIF) files: RGB or gray, with quality, density, comments
// and optionally progressive scans.

#include <cstdint>
#include <memory>

#include "tessa/codec/property.h"
#include "tessa/codec/write_interfaces.h"

namespace Tessa {

class DataStreamInterface;

class JfifWriteFileFrame : public WriteImageFileFrameInterface {
 public:
  // `companions` (owned; null for a frame of a stream) are the
  // companion-file correlations offered for the output; a frame without
  // them takes no correlation.
  explicit JfifWriteFileFrame(FormatCodecPropertySetIterator* companions = nullptr);
  ~JfifWriteFileFrame() override;
  void setSize(int32_t height, int32_t width) override;
  void setColourKind(int32_t kind) override;
  void setBitsPerPixel(int32_t bits) override;
  void setBitsUsed(int32_t bits) override;
  void setPaletteCount(int32_t count) override;
  void setPalette(const uint8_t* triples) override;
  FormatCodecPropertySetIterator* defaultProperties() const override;
  FormatCodecPropertyInterface* createProperty(const StringBuffer& name) const override;
  FormatCodecPropertyInterface* createProperty(int32_t type) const override;
  // Takes densities, compression qualities, comments, the progressive
  // flag and (with companions) valid correlations; refuses everything else.
  bool addProperty(const FormatCodecPropertyInterface& property) override;
  void clearProperties() override;
  bool isReady() const override;

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t colourKind() const { return colourKind_; }
  const FormatCodecPropertySetIterator& propertySet() const { return properties_; }
  // The correlations added, to be written beside the output.
  const FormatCodecPropertySetIterator& correlations() const { return correlations_; }

 private:
  void offerDefaults(FormatCodecPropertySetIterator& set) const;

  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t colourKind_ = 0;
  FormatCodecPropertySetIterator properties_;
  FormatCodecPropertySetIterator correlations_;
  std::unique_ptr<FormatCodecPropertySetIterator> companions_;
};

class JfifWriteFile : public WriteImageFileInterface {
 public:
  explicit JfifWriteFile(ImageFormatCodec* codec);
  // Writes to the stream (set to writing here) and closes it when done.
  JfifWriteFile(ImageFormatCodec* codec, DataStreamInterface* stream);
  ~JfifWriteFile() override;

  WriteImageFileFrameInterface* createFrame() override;
  ImageFormatCodec* codec() const override { return codec_; }
  bool setFileSpecifier(const FileSpecifier& file) override;
  const FileSpecifier& fileSpecifier() const override { return file_; }
  // Writes the JPEG, then the companion files of the frame's correlations
  // beside it. Raises FormatCodecException 6 for a frame that is not
  // ready, is not this codec's or comes a second time, 8 when libjpeg or
  // the output fails, and passes on the FileIOException of a companion
  // file that cannot be written; a file that failed is removed.
  void writeFrame(WriteImageFileFrameInterface& frame, RowIteratorInterface& rows) override;

 private:
  ImageFormatCodec* codec_;
  FileSpecifier file_;
  DataStreamInterface* stream_ = nullptr;
  bool written_ = false;
};

}  // namespace Tessa
