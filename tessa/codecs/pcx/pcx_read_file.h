#pragma once
// Reading a PCX file: the frame reads the header and the colour table;
// its row iterators open the file for themselves.

#include <cstdint>
#include <memory>

#include "tessa/codec/decode_damage.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/codecs/pcx/pcx_header.h"

class PcxFormatCodec;

namespace Tessa {
class CompanionFileLocator;
class CorrelationPropertySetIterator;
}  // namespace Tessa

class PcxReadFile : public Tessa::ReadImageFileInterface {
 public:
  // Companion files are found beside the file, or through `locator`.
  PcxReadFile(const PcxFormatCodec* codec, const Tessa::FileSpecifier& file,
              Tessa::CompanionFileLocator* locator = nullptr);
  ~PcxReadFile() override;
  Tessa::ImageFormatCodec* codec() const override;
  const Tessa::FileSpecifier& fileSpecifier() const override { return file_; }
  int32_t numFrames() const override { return 1; }
  // Frame 0, or null when the header does not pass the checks.
  Tessa::ReadImageFileFrameInterface* openFrame(int32_t index) override;

 private:
  const PcxFormatCodec* codec_;
  Tessa::FileSpecifier file_;
  std::unique_ptr<Tessa::CorrelationPropertySetIterator> correlations_;
};

class PcxReadFileFrame : public Tessa::ReadImageFileFrameInterface, public Tessa::DecodeDamageInterface {
 public:
  // Null when the file cannot be read or its header is refused.
  // `correlations` (owned by the read file, may be null) are told the
  // image size and density and read.
  static PcxReadFileFrame* open(const Tessa::FileSpecifier& file,
                                Tessa::CorrelationPropertySetIterator* correlations = nullptr);

  bool supportsAccess(int32_t mode) const override { return mode == Tessa::kAccessSequentialRows; }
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

  const PcxHeader& header() const { return header_; }
  bool hasFullTable() const { return fullTableRead_; }

 private:
  PcxReadFileFrame(const Tessa::FileSpecifier& file, const PcxHeader& header);
  void readTable(const Tessa::ImageFileReader& reader);
  bool tableIsGrayRamp() const;
  Tessa::FormatCodecPropertyInterface* density() const;

  Tessa::FileSpecifier file_;
  PcxHeader header_;
  int32_t tableEntries_ = 0;
  uint8_t table_[3 * 256] = {};  // red, green, blue triples
  bool fullTableRead_ = false;
  int32_t colourKind_ = 0;
  int32_t dataType_ = 0;
  Tessa::CorrelationPropertySetIterator* correlations_ = nullptr;
  std::shared_ptr<Tessa::DecodeDamage> damage_ = std::make_shared<Tessa::DecodeDamage>();
};
