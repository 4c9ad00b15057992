#pragma once
// Writing PCX files: version 5, run-length coded, one plane of 1 bit
// (bitonal) or 8 bits (palette, gray), followed by the 256-colour table.

#include <cstdint>
#include <vector>

#include "tessa/codec/write_interfaces.h"
#include "tessa/correlation/companion_write.h"
#include "tessa/codecs/pcx/pcx_properties.h"
#include "tessa/codecs/single_frame/single_frame_write_file.h"

class PcxFormatCodec;

namespace Tessa {
class DataModel;
}

// FormatCodecException codes of the writer.
enum PcxWriteError : int32_t {
  kPcxInvalidFrame = 0,
  kPcxPropertiesNotSet = 1,
  kPcxInvalidIteratorSize = 2,
  kPcxIteratorMismatch = 3,
  kPcxParametersMismatch = 4,
  kPcxMultipleFrames = 5,
  kPcxInvalidColourKind = 6,
  kPcxInvalidBits = 7,
  kPcxInvalidDimensions = 9,
  kPcxWriteFailed = 10,
};

bool pcxCanWrite(const Tessa::DataModel& model, int32_t width, int32_t height);

class PcxWriteFileFrame : public Tessa::WriteImageFileFrameInterface {
 public:
  PcxWriteFileFrame();
  // A frame of a named output: it offers the world and resource
  // correlations and keeps those added, to be written beside the image.
  PcxWriteFileFrame(const Tessa::ImageFormatCodec* codec, const Tessa::FileSpecifier& file);
  // 1 to 65536 each; other values raise code 9.
  void setSize(int32_t height, int32_t width) override;
  void setColourKind(int32_t kind) override;
  void setBitsPerPixel(int32_t bits) override { storedBitsPerPixel_ = bits; }
  void setBitsUsed(int32_t bits) override;
  void setPaletteCount(int32_t count) override;
  void setPalette(const uint8_t* triples) override;
  Tessa::FormatCodecPropertySetIterator* defaultProperties() const override;
  Tessa::FormatCodecPropertyInterface* createProperty(const Tessa::StringBuffer& name) const override;
  Tessa::FormatCodecPropertyInterface* createProperty(int32_t type) const override;
  bool addProperty(const Tessa::FormatCodecPropertyInterface& property) override;
  void clearProperties() override;
  bool isReady() const override { return true; }

 private:
  friend class PcxWriteFile;

  void setGrayRamp();
  bool settingsFit() const;
  int64_t width() const { return int64_t(xMax_) + 1; }
  int64_t height() const { return int64_t(yMax_) + 1; }
  int64_t bytesPerLine() const;

  uint8_t table_[768];  // red, green, blue triples
  int32_t tableEntries_ = 256;
  bool sizeSet_ = false;
  int32_t xMax_ = 0, yMax_ = 0;
  int32_t bitsPerPixel_ = 0;  // 0 until set
  int32_t colourKind_ = 0;
  uint16_t xDpi_ = 0, yDpi_ = 0;
  int32_t storedBitsPerPixel_ = 0;
  PcxPropertySetIterator properties_;
  Tessa::CompanionWriteOffer companions_;
};

class PcxWriteFile : public TessaCodecs::SingleFrameWriteFile {
 public:
  explicit PcxWriteFile(const PcxFormatCodec* codec);
  Tessa::WriteImageFileFrameInterface* createFrame() override;
  void writeFrame(Tessa::WriteImageFileFrameInterface& frame, Tessa::RowIteratorInterface& rows) override;

 private:
  void write(const PcxWriteFileFrame& frame, Tessa::RowIteratorInterface& rows);
  // Appends to the file through a buffer; flush() writes what is held.
  void append(const uint8_t* data, size_t count);
  void flush();

  std::vector<uint8_t> pending_;
  int64_t bytesWritten_ = 0;  // bytes in the file so far
};

// Run-length codes one scan line: runs of equal bytes as a count byte
// (192 + length, at most 63) and the value; a single byte below 192 as
// itself.
void pcxEncodeLine(const uint8_t* line, size_t count, std::vector<uint8_t>& out);
