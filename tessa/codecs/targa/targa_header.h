#pragma once
// The parts of a Targa file that come before the pixels: the 18-byte
// header, the optional 26-byte footer of second-version files and their
// extension area, and what they say about how the pixels are laid out.

#include <cstdint>

#include "tessa/codec/file_reader.h"

namespace TessaCodecs {

constexpr int64_t kTargaHeaderBytes = 18;
constexpr int64_t kTargaFooterBytes = 26;
constexpr int64_t kTargaExtensionBytes = 495;
extern const char kTargaSignature[16];  // "TRUEVISION-XFILE"

struct TargaHeader {
  uint8_t idLength = 0;
  uint8_t colourMapType = 0;
  uint8_t imageType = 0;
  uint16_t firstMapEntry = 0;
  uint16_t mapLength = 0;
  uint8_t mapEntryBits = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t depth = 0;
  uint8_t descriptor = 0;

  static TargaHeader parse(const uint8_t bytes[kTargaHeaderBytes]);
  void store(uint8_t bytes[kTargaHeaderBytes]) const;

  // The image type without the run-length bit (9, 10, 11 become 1, 2, 3).
  int baseType() const { return imageType > 8 ? imageType - 8 : imageType; }
  bool runLength() const { return imageType > 8; }
  // Bytes per stored pixel; a depth of 15 is stored in 16 bits.
  int pixelBytes() const { return (depth == 15 ? 16 : depth) / 8; }
  int mapEntryBytes() const { return (mapEntryBits + 7) / 8; }
  // The map is there (and skipped or read) only when its type says so.
  int64_t mapBytes() const { return colourMapType == 1 ? int64_t(mapLength) * mapEntryBytes() : 0; }
  int64_t pixelDataOffset() const { return kTargaHeaderBytes + idLength + mapBytes(); }
  bool interleaved() const { return (descriptor & 0xC0) != 0; }
  // Descriptor bits 4 (right to left) and 5 (top to bottom) as an
  // orientation code of the row filters: stored row 0 is the bottom row
  // for the usual 0.
  int orientationCode() const;
  // True for the layouts this codec decodes: colour-mapped 8-bit pixels
  // with 15-, 16-, 24- or 32-bit entries, 8-bit gray, and true colour of
  // 15, 16, 24 or 32 bits, with a size and no interleaving.
  bool decodable() const;
};

// The header and, when the file has room for one and it carries the
// signature, the footer's extension-area offset.
struct TargaLayout {
  TargaHeader header;
  bool hasSignature = false;
  uint32_t extensionOffset = 0;
};

// False when the file is shorter than a header.
bool readTargaLayout(const Tessa::ImageFileReader& file, TargaLayout& out);

// The identification answer for a layout (0 readable, 1 recognised but
// not decoded, 2 not a Targa file).
int identifyTargaLayout(const TargaLayout& layout);

}  // namespace TessaCodecs
