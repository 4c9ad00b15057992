#pragma once
// Writing a Targa file: one frame per file, stored bottom-up, with the
// footer of second-version files. RGB frames are written with 24 bits per
// pixel (alpha is dropped); palette frames with a 256-entry 24-bit map.

#include <cstdint>
#include <memory>

#include "tessa/codec/write_interfaces.h"
#include "tessa/codecs/targa/targa_header.h"
#include "tessa/codecs/targa/targa_properties.h"

namespace TessaCodecs {

// FormatCodecException codes and texts of the writer.
enum TargaWriteError : int32_t {
  kTargaNullParameter = 0,
  kTargaInvalidFrame = 0,
  kTargaInvalidIteratorSize = 2,
  kTargaWriteFailed = 3,
  kTargaParametersMismatch = 4,
  kTargaMultipleFrames = 5,
  kTargaInvalidColourModel = 6,
  kTargaInvalidBits = 7,
};

// What a write frame has set up for the file.
struct TargaWriterState {
  TargaHeader header;  // all zero until set
  bool hasColourMap = false;
  uint8_t colourMap[3 * 256] = {};  // blue, green, red
};

}  // namespace TessaCodecs

class TargaWriteFileFrame;

class TargaWriteFile : public Tessa::WriteImageFileInterface {
 public:
  explicit TargaWriteFile(Tessa::ImageFormatCodec* codec) : codec_(codec) {}
  // Closes the file and removes it unless a frame was written whole.
  ~TargaWriteFile() override;
  Tessa::WriteImageFileFrameInterface* createFrame() override;
  Tessa::ImageFormatCodec* codec() const override { return codec_; }
  // Creates the file new (false when it exists or the kind is not 0).
  bool setFileSpecifier(const Tessa::FileSpecifier& file) override;
  const Tessa::FileSpecifier& fileSpecifier() const override { return file_; }
  void writeFrame(Tessa::WriteImageFileFrameInterface& frame, Tessa::RowIteratorInterface& rows) override;

 private:
  void writeOrThrow(const void* bytes, int64_t count, int64_t offset);
  void writeCompanions(const TargaWriteFileFrame& frame) const;
  void discardFile();

  Tessa::ImageFormatCodec* codec_;
  Tessa::FileSpecifier file_;
  int handle_ = -1;
  bool written_ = false;   // a frame was attempted
  bool complete_ = false;  // and every byte of it reached the file
};

class TargaWriteFileFrame : public Tessa::WriteImageFileFrameInterface {
 public:
  // `correlations`: the companion-file correlations made for the file
  // (taken over).
  explicit TargaWriteFileFrame(Tessa::FormatCodecPropertySetIterator* correlations);
  ~TargaWriteFileFrame() override;
  void setSize(int32_t height, int32_t width) override;
  void setColourKind(int32_t kind) override;
  void setBitsPerPixel(int32_t bits) override;
  void setBitsUsed(int32_t bits) override;
  void setPaletteCount(int32_t count) override;
  void setPalette(const uint8_t* triples) override;
  Tessa::FormatCodecPropertySetIterator* defaultProperties() const override;
  Tessa::FormatCodecPropertyInterface* createProperty(const Tessa::StringBuffer& name) const override;
  Tessa::FormatCodecPropertyInterface* createProperty(int32_t type) const override;
  bool addProperty(const Tessa::FormatCodecPropertyInterface& property) override;
  void clearProperties() override;
  bool isReady() const override { return true; }

  const TessaCodecs::TargaWriterState& state() const { return *state_; }
  // The valid correlations given to the frame, to be written beside it.
  const TargaPropertySetIterator& ownProperties() const { return properties_; }
  int32_t height() const { return height_; }
  int32_t width() const { return width_; }

 private:
  int32_t height_ = 0, width_ = 0;
  uint8_t staging_[1024] = {};
  int32_t entryCount_ = 0;
  int32_t colourKind_ = 0;
  std::unique_ptr<TessaCodecs::TargaWriterState> state_;
  std::unique_ptr<Tessa::FormatCodecPropertySetIterator> correlations_;
  TargaPropertySetIterator properties_;
};
