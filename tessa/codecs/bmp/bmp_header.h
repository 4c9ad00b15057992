#pragma once
// The headers of a bitmap file: the 14-byte file header "BM", then an
// information header whose first field is its size (12 for the core
// layout with 16-bit sizes, 40 and more for the Windows layouts), an
// optional colour table, and rows padded to 4 bytes.

#include <cstdint>
#include <string>

#include "tessa/codec/file_reader.h"
#include "tessa/codec/format_codec.h"

struct BmpHeader {
  int64_t fileLength = 0;
  uint32_t pixelOffset = 0;
  uint32_t headerSize = 0;
  bool coreHeader = false;  // header size below 40
  int32_t width = 0;
  int32_t height = 0;  // always positive; see topDown
  bool topDown = false;  // a negative stored height: top row first
  uint16_t planes = 0;
  uint16_t bitCount = 0;
  uint32_t compression = 0;
  // Pixels per metre; -1 when the file gives no usable resolution.
  int32_t xPixelsPerMetre = -1;
  int32_t yPixelsPerMetre = -1;
  uint32_t coloursUsed = 0;
  int64_t stride = 0;    // bytes of one stored row
  int64_t pixelEnd = 0;  // pixel offset + height x stride

  bool resolutionKnown() const { return xPixelsPerMetre > 0 && yPixelsPerMetre > 0; }
  // Colour table entries the rows index (0 for 16, 24 and 32 bits).
  int32_t tableEntries() const;
  int64_t tableOffset() const { return 14 + int64_t(headerSize); }
  int32_t tableEntryBytes() const { return coreHeader ? 3 : 4; }
  bool bitFields() const { return !coreHeader && compression == 3; }
};

struct BmpHeaderCheck {
  Tessa::IdentifyResult result = Tessa::kNotRecognized;
  std::string reason;  // why a variant is unsupported, for people
};

// Reads and checks the headers. kReadable and kTruncated leave a header
// whose sizes are safe to read rows with.
BmpHeaderCheck readBmpHeader(const Tessa::ImageFileReader& file, BmpHeader& header);

// Reads `count` bytes at `offset`, as many as the file holds; the rest of
// the buffer is zeroed. Answers the bytes read.
int64_t readAvailable(const Tessa::ImageFileReader& file, int64_t offset, uint8_t* buffer,
                      int64_t count);
