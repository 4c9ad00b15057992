#pragma once
// A trivial raw format for the tests, and a small builder of its files.
//
// Layout (little-endian): "TRAW", version byte (1 readable, 2 readable
// but without frames, 3 and above an unsupported variant), colour kind,
// bits used, orientation code, width (u32), height (u32), palette count
// (u16), palette triples, then the rows, each of 4w (RGB), w (palette,
// gray) or (w + 7) / 8 (bitonal) bytes, top row first. Frames start rows
// anywhere (sub-region iterators), and gray frames hand out 256 x 256 tiles.

#include <cstdint>
#include <string>
#include <vector>

#include "tessa/codec/format_codec.h"

namespace TessaTest {

class RawCodec : public Tessa::ImageFormatCodec {
 public:
  void getVersion(int32_t& major, int32_t& minor, int32_t& build) const override;
  int32_t capabilities() const override;
  bool canCreateFile(const Tessa::FileSpecifier& file) const override;
  bool hasWeakSignature() const override;
  bool supportsOption(int32_t code) const override;
  bool supportsProperty(int32_t type, const Tessa::StringBuffer& name) const override;
  int32_t numVariantTexts() const override;
  void variantText(int32_t index, Tessa::StringBuffer& out) const override;
  bool primaryText(Tessa::StringBuffer& out) const override;
  bool secondaryText(Tessa::StringBuffer& out) const override;
  bool creditsText(Tessa::StringBuffer& out) const override;
  Tessa::IdentifyResult identify(const Tessa::FileSpecifier& file,
                                 Tessa::CompanionFileLocator* locator) const override;
  bool canWrite(const Tessa::DataModel& model, int32_t width, int32_t height) const override;
  Tessa::ReadImageFileInterface* openForRead(const Tessa::FileSpecifier& file,
                                             Tessa::CompanionFileLocator* locator) const override;
  Tessa::ReadImageFileInterface* openForRead(const Tessa::FileSpecifier& file) const override;

  // Tiles handed out directly by gray frames, over all codecs.
  static int tilesRead();

  mutable int identifyCalls = 0;
  mutable int openCalls = 0;
};

// Builds raw files: rows are given as bytes in the row layout above.
struct RawImage {
  uint8_t version = 1;
  uint8_t colourKind = 1;
  uint8_t bitsUsed = 32;
  uint8_t orientation = 0;
  uint32_t width = 1;
  uint32_t height = 1;
  std::vector<uint8_t> palette;  // triples
  std::vector<std::vector<uint8_t>> rows;

  std::string bytes() const;
  // Writes the file and answers its path.
  std::string writeTo(const std::string& path) const;
};

}  // namespace TessaTest
