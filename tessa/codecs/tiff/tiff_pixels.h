#pragma once
// Turns pixels as libtiff decodes them (packed samples, extra samples,
// min-is-white, RGBA rasters) into the library's row layouts: bitonal bit
// 1 black, gray 0 black, palette indexes, 16-bit and float samples in
// machine order, RGB as red, green, blue, alpha. Only the first sample of
// each pixel counts for one-sample kinds; output never leaves its row.

#include <cstdint>

namespace Tessa {

struct TiffLayout;

class TiffPixelConverter {
 public:
  enum Output : int32_t { kBits, kBytes, kWords, kFloats, kRgb, kRgbaRaster };

  // For the decoded layout of `layout`; `rgbaRaster` for rows from the
  // RGBA interface (one 32-bit ABGR word per pixel).
  TiffPixelConverter(const TiffLayout& layout, bool rgbaRaster);

  // Bytes of `count` delivered pixels.
  int64_t outputBytes(int64_t count) const;
  // Bytes libtiff delivers for `count` pixels of one row.
  int64_t storedBytes(int64_t count) const;

  // Converts pixels [srcFirst, srcFirst + count) of a decoded row `src`
  // into `dst` starting at pixel `dstFirst`.
  void convert(const uint8_t* src, int64_t srcFirst, int64_t count, uint8_t* dst,
               int64_t dstFirst) const;

 private:
  uint32_t sample(const uint8_t* src, int64_t index) const;

  Output output_;
  int32_t samples_;  // stored samples per pixel
  int32_t bits_;     // bits per sample
  int32_t alpha_;    // alpha sample index, or -1
  bool invertBits_ = false;
  bool unpremultiply_ = false;
  uint8_t table_[256];
};

}  // namespace Tessa
