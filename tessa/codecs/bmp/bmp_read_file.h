#pragma once
// Reading a bitmap file: the read file holds the open file, the frame the
// checked header, colour table and masks, and hands out row iterators.

#include <cstdint>
#include <memory>

#include "tessa/codec/decode_damage.h"
#include "tessa/codec/file_reader.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/codecs/bmp/bmp_header.h"

class BmpFormatCodec;

namespace Tessa {
class CompanionFileLocator;
class CorrelationPropertySetIterator;
}  // namespace Tessa

class BmpReadFile : public Tessa::ReadImageFileInterface {
 public:
  // Companion files are found beside the file, or through `locator`.
  BmpReadFile(const BmpFormatCodec* codec, const Tessa::FileSpecifier& file,
              Tessa::CompanionFileLocator* locator = nullptr);
  ~BmpReadFile() override;
  Tessa::ImageFormatCodec* codec() const override;
  const Tessa::FileSpecifier& fileSpecifier() const override { return file_; }
  int32_t numFrames() const override;
  // Frame 0, or null when the file did not open or its header is unusable.
  Tessa::ReadImageFileFrameInterface* openFrame(int32_t index) override;

 private:
  const BmpFormatCodec* codec_;
  Tessa::FileSpecifier file_;
  std::shared_ptr<Tessa::ImageFileReader> reader_;
  std::unique_ptr<Tessa::CorrelationPropertySetIterator> correlations_;
};

class BmpReadFileFrame : public Tessa::ReadImageFileFrameInterface, public Tessa::DecodeDamageInterface {
 public:
  // Null when the header does not pass the checks of identification.
  // `correlations` (owned by the read file, may be null) are told the
  // image size and density and read.
  static BmpReadFileFrame* open(std::shared_ptr<const Tessa::ImageFileReader> file,
                                Tessa::CorrelationPropertySetIterator* correlations = nullptr);

  bool supportsAccess(int32_t mode) const override;
  int32_t frameSpecificValue() const override { return 1; }
  void getDimensions(int32_t& height, int32_t& width) const override;
  int32_t colourKind() const override { return colourKind_; }
  int32_t dataType() const override { return dataType_; }
  int32_t bitsPerPixel() const override;
  int32_t orientation() const override { return 0; }
  int32_t paletteCount() const override { return tableEntries_; }
  void getPalette(int32_t count, uint8_t* triples) const override;
  Tessa::RowIteratorInterface* createRowIterator(const Tessa::DataModel& model) override;
  Tessa::FormatCodecPropertySetIterator* properties() const override;
  Tessa::FormatCodecPropertyInterface* property(const Tessa::StringBuffer& name) const override;
  Tessa::FormatCodecPropertyInterface* property(int32_t type) const override;

  const Tessa::DecodeDamage& decodeDamage() const override { return *damage_; }

  const BmpHeader& header() const { return header_; }
  bool invertsBits() const { return invertBits_; }

 private:
  BmpReadFileFrame(std::shared_ptr<const Tessa::ImageFileReader> file, const BmpHeader& header);
  void readColourTable();
  void readMasks();
  bool tableIsGrayRamp() const;
  Tessa::FormatCodecPropertyInterface* density() const;

  std::shared_ptr<const Tessa::ImageFileReader> file_;
  BmpHeader header_;
  uint32_t masks_[3] = {0, 0, 0};  // red, green, blue
  bool invertBits_ = false;
  int32_t tableEntries_ = 0;
  uint8_t table_[3 * 256] = {};  // red, green, blue triples
  int32_t colourKind_ = 0;
  int32_t dataType_ = 0;
  Tessa::CorrelationPropertySetIterator* correlations_ = nullptr;
  std::shared_ptr<Tessa::DecodeDamage> damage_ = std::make_shared<Tessa::DecodeDamage>();
};
