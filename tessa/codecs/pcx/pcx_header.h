#pragma once
// The 128-byte header of a PCX file and the layouts this codec reads:
// 1 bit in 1 plane (bitonal), 1 bit in 4 planes and 4 bits in 1 plane
// (16 colours), 8 bits in 1 plane (256 colours or gray) and 8 bits in 3
// planes (RGB). Scan lines are run-length coded from offset 128 on; an
// 8-bit file may end in a marker byte 12 and a 768-byte colour table.

#include <cstdint>
#include <string>

#include "tessa/codec/file_reader.h"
#include "tessa/codec/format_codec.h"

inline constexpr int64_t kPcxHeaderBytes = 128;
inline constexpr int64_t kPcxTableBytes = 768;
inline constexpr uint8_t kPcxTableMarker = 12;

struct PcxHeader {
  uint8_t version = 0;
  uint8_t bitsPerPixel = 0;  // per plane
  uint8_t planes = 0;
  int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  uint16_t xDpi = 0, yDpi = 0;
  uint8_t headerColours[48] = {};  // 16 red, green, blue triples
  uint16_t bytesPerLine = 0;       // per plane
  uint16_t paletteInfo = 0;        // 2: gray
  int32_t width = 0;
  int32_t height = 0;

  int32_t depth() const { return bitsPerPixel * planes; }
  bool resolutionKnown() const { return xDpi > 0 && yDpi > 0; }
};

struct PcxHeaderCheck {
  Tessa::IdentifyResult result = Tessa::kNotRecognized;
  std::string reason;  // why a variant is unsupported, for people
};

// Reads and checks the header; kReadable leaves sizes that are safe to
// decode with.
PcxHeaderCheck readPcxHeader(const Tessa::ImageFileReader& file, PcxHeader& header);
