#pragma once
// One decoder of a GIF file's first image, with a file of its own: each
// frame and each row iterator has one, so their passes are independent.
// Pixels the data cannot supply (damage, an early end) are index 255.

#include <cstdint>
#include <memory>
#include <vector>

#include "tessa/codec/decode_damage.h"
#include "tessa/codec/file_reader.h"
#include "tessa/codecs/gif/gif_scan.h"
#include "tessa/codecs/gif/giflib_adapter.h"

namespace TessaCodecs {

class GifDecoder {
 public:
  // False when the file cannot be opened or holds no image this decoder
  // can deliver.
  bool open(const Tessa::FileSpecifier& file);
  const GifImageInfo& info() const { return info_; }

  // Starts decoding from the image's first data sub-block; an interlaced
  // image is decoded whole here and its lines placed in picture order.
  void startPass();
  // Decodes the next row, top row first, into `out` (width bytes).
  void decodeRow(uint8_t* out);
  void endPass();
  // Lines the data cannot supply are recorded in `damage`, counted in the
  // order the file stores them.
  void reportDamageTo(std::shared_ptr<Tessa::DecodeDamage> damage) { damage_ = std::move(damage); }

 private:
  bool decodeLine(uint8_t* line);

  Tessa::ImageFileReader file_;
  GifImageInfo info_;
  GiflibImageReader lzw_;
  bool damaged_ = false;
  int32_t row_ = 0;
  int32_t linesDecoded_ = 0;  // of this pass, in stored order
  std::shared_ptr<Tessa::DecodeDamage> damage_;
  std::vector<uint8_t> whole_;  // interlaced images only
};

// An interlaced image needs width x height bytes at once; false when that
// exceeds the memory bound.
bool gifFitsInMemory(const GifImageInfo& info);

}  // namespace TessaCodecs
