#pragma once
// Writing bitmap files: uncompressed, with a 40-byte Windows header, at
// 1 (bitonal), 2, 4 or 8 (palette, gray), 24 or 32 bits (RGB).

#include <cstdint>

#include "tessa/codec/write_interfaces.h"
#include "tessa/correlation/companion_write.h"
#include "tessa/codecs/bmp/bmp_properties.h"
#include "tessa/codecs/single_frame/single_frame_write_file.h"

class BmpFormatCodec;

namespace Tessa {
class DataModel;
}

// FormatCodecException codes and texts of the writer.
enum BmpWriteError : int32_t {
  kBmpInvalidFrame = 0,
  kBmpPropertiesNotSet = 1,
  kBmpInvalidIteratorSize = 2,
  kBmpIteratorMismatch = 3,
  kBmpParametersMismatch = 4,
  kBmpMultipleFrames = 5,
  kBmpInvalidParameter = 6,
  kBmpInvalidBits = 7,
  kBmpWriteFailed = 10,
};

bool bmpCanWrite(const Tessa::DataModel& model, int32_t width, int32_t height);

class BmpWriteFileFrame : public Tessa::WriteImageFileFrameInterface {
 public:
  BmpWriteFileFrame();
  // A frame of a named output: it offers the world and resource
  // correlations and keeps those added, to be written beside the image.
  BmpWriteFileFrame(const Tessa::ImageFormatCodec* codec, const Tessa::FileSpecifier& file);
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
  friend class BmpWriteFile;

  void setGrayTable();
  // Whether the settings make a file this codec can write.
  bool settingsFit() const;

  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t bitCount_ = 0;  // 0 until set
  int32_t colourKind_ = 0;
  int32_t xPixelsPerMetre_ = 0;
  int32_t yPixelsPerMetre_ = 0;
  int32_t tableEntries_ = 0;
  uint8_t table_[4 * 256] = {};  // blue, green, red, 0
  int32_t storedBitsPerPixel_ = 0;
  BmpPropertySetIterator properties_;
  Tessa::CompanionWriteOffer companions_;
};

class BmpWriteFile : public TessaCodecs::SingleFrameWriteFile {
 public:
  explicit BmpWriteFile(const BmpFormatCodec* codec);
  Tessa::WriteImageFileFrameInterface* createFrame() override;
  void writeFrame(Tessa::WriteImageFileFrameInterface& frame, Tessa::RowIteratorInterface& rows) override;

 private:
  // Does no checking of its own; writeFrame calls it after checkFrame.
  void write(const BmpWriteFileFrame& frame, Tessa::RowIteratorInterface& rows);
};
