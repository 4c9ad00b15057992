#pragma once
// The decoder state of one open Targa file, shared by its frame and row
// iterators (one pass at a time): the header, the colour map, and the
// position of the pass in the pixel data.

#include <cstdint>
#include <vector>

#include "tessa/codec/decode_damage.h"
#include "tessa/codec/file_reader.h"
#include "tessa/codecs/targa/targa_header.h"

namespace TessaCodecs {

class TargaDecoder {
 public:
  // False when the file is not one this codec decodes.
  bool open(const Tessa::FileSpecifier& file);

  const TargaHeader& header() const { return header_; }
  int32_t colourKind() const { return colourKind_; }
  bool hasAlpha() const { return alpha_; }
  int32_t paletteCount() const { return paletteCount_; }
  const uint8_t* palette() const { return palette_; }
  // Bytes of one decoded row: 4 per pixel for RGB, 1 otherwise.
  int32_t decodedRowBytes() const;

  // Begins a pass at the first stored row.
  void startPass();
  // Decodes the next stored row into `out` (decodedRowBytes() bytes).
  // Pixels the file no longer holds become black, alpha 255.
  void decodeRow(uint8_t* out);
  void endPass();
  // The first stored row that a pass could not decode whole.
  const Tessa::DecodeDamage& damage() const { return damage_; }

 private:
  int64_t readStoredRow();
  int64_t readRunLengthRow();
  bool nextByte(uint8_t& byte);
  bool nextPixel(uint8_t* pixel);
  void convert(const uint8_t* stored, int64_t validPixels, uint8_t* out) const;

  Tessa::ImageFileReader file_;
  TargaHeader header_;
  int64_t pixelDataOffset_ = 0;
  int64_t storedRowBytes_ = 0;
  int pixelBytes_ = 0;
  int32_t colourKind_ = 0;
  bool alpha_ = false;
  int32_t paletteCount_ = 0;
  uint8_t palette_[3 * 256] = {};

  // The pass.
  int32_t row_ = 0;
  Tessa::DecodeDamage damage_;
  std::vector<uint8_t> stored_;
  // Run-length input: a read buffer and the packet in progress, which may
  // reach into the next row.
  std::vector<uint8_t> buffer_;
  size_t bufferFill_ = 0, bufferPos_ = 0;
  int64_t readPos_ = 0;
  int packetLeft_ = 0;
  bool packetIsRun_ = false;
  uint8_t runPixel_[4] = {};
};

}  // namespace TessaCodecs
