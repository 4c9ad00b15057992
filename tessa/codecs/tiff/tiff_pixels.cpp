/*
 * Converts decoded TIFF rows into the library's row formats, pixel by pixel. The constructor picks
 * one output kind from the layout and, for byte output, fills a lookup table, so that convert()
 * needs no knowledge of photometric or bit depth. The two size methods give row lengths before and
 * after conversion from that same state, which does not change after construction.
 */
#include "tessa/codecs/tiff/tiff_pixels.h"

#include <cstring>

#include "tessa/codecs/tiff/tiff_layout.h"
#include "tessa/model/data_type.h"

namespace Tessa {

TiffPixelConverter::TiffPixelConverter(const TiffLayout& l, bool rgbaRaster)
    : samples_(l.storedSamples), bits_(l.bitsPerSample), alpha_(l.alphaSample) {
  // Identity by default, so 8-bit gray that is not min-is-white and palette indexes pass through
  // unchanged.
  for (int i = 0; i < 256; ++i) table_[i] = static_cast<uint8_t>(i);
  // A raster pixel is one 32-bit word, so one sample of 32 bits makes storedBytes() return four
  // bytes per pixel whatever the file stores.
  if (rgbaRaster) {
    output_ = kRgbaRaster;
    unpremultiply_ = l.unassociatedAlpha;
    samples_ = 1;
    bits_ = 32;
    return;
  }
  switch (l.dataType) {
    case kDataType1Bit:
      output_ = kBits;
      invertBits_ = !l.minIsWhite;  // delivered bit 1 is black
      return;
    case kDataType8Bit: {
      output_ = kBytes;
      const int32_t levels = bits_ < 8 ? (1 << bits_) : 256;
      // Photometric 3 is a palette image, whose values are indexes and must not be stretched to
      // 0..255.
      const bool scale = l.colourKind == kColourGray && l.photometric != 3 && bits_ < 8;
      for (int32_t v = 0; v < levels; ++v) {
        // For 4-bit gray, 5 becomes 5 * 255 / 15 = 85, and 170 when min is white.
        int32_t out = scale ? v * 255 / (levels - 1) : v;
        if (l.minIsWhite) out = (scale ? 255 : levels - 1) - out;
        table_[v] = static_cast<uint8_t>(out);
      }
      return;
    }
    case kDataType16Bit:
      output_ = kWords;
      return;
    default:
      output_ = l.colourKind == kColourRgb ? kRgb : kFloats;
      return;
  }
}

int64_t TiffPixelConverter::outputBytes(int64_t count) const {
  switch (output_) {
    case kBits: return (count + 7) / 8;
    case kBytes: return count;
    case kWords: return 2 * count;
    default: return 4 * count;
  }
}

int64_t TiffPixelConverter::storedBytes(int64_t count) const {
  // Rounds up to whole bytes: 10 pixels of one 1-bit sample take (10 + 7) / 8 = 2.
  return (count * samples_ * bits_ + 7) / 8;
}

uint32_t TiffPixelConverter::sample(const uint8_t* src, int64_t index) const {
  if (bits_ == 8) return src[index];
  if (bits_ == 16) {
    uint16_t v;
    // memcpy because the row buffer need not be aligned for 16-bit access.
    std::memcpy(&v, src + 2 * index, 2);
    return v;
  }
  // Packed samples, most significant bit first.
  int64_t bit = index * bits_;
  uint32_t v = 0;
  for (int32_t i = 0; i < bits_; ++i, ++bit)
    v = (v << 1) | ((src[bit >> 3] >> (7 - (bit & 7))) & 1u);
  return v;
}

void TiffPixelConverter::convert(const uint8_t* src, int64_t srcFirst, int64_t count, uint8_t* dst,
                                 int64_t dstFirst) const {
  for (int64_t i = 0; i < count; ++i) {
    const int64_t p = srcFirst + i, q = dstFirst + i;
    switch (output_) {
      case kBits: {
        bool on = (sample(src, p * samples_) != 0) != invertBits_;
        uint8_t mask = static_cast<uint8_t>(0x80u >> (q & 7));
        // Only the addressed bit changes, so a conversion starting in mid-byte keeps the
        // neighbouring pixels.
        if (on)
          dst[q >> 3] |= mask;
        else
          dst[q >> 3] &= static_cast<uint8_t>(~mask);
        break;
      }
      case kBytes:
        dst[q] = table_[sample(src, p * samples_) & 0xFF];
        break;
      case kWords: {
        uint16_t v = static_cast<uint16_t>(sample(src, p * samples_));
        std::memcpy(dst + 2 * q, &v, 2);
        break;
      }
      case kFloats:
        std::memcpy(dst + 4 * q, src + 4 * p * samples_, 4);
        break;
      case kRgb: {
        const uint8_t* s = src + p * samples_;
        uint8_t* d = dst + 4 * q;
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = alpha_ >= 0 ? s[alpha_] : 255;
        break;
      }
      case kRgbaRaster: {
        uint32_t w;
        std::memcpy(&w, src + 4 * p, 4);
        uint8_t* d = dst + 4 * q;
        uint32_t a = alpha_ >= 0 ? (w >> 24) & 0xFF : 255;
        uint32_t rgb[3] = {w & 0xFF, (w >> 8) & 0xFF, (w >> 16) & 0xFF};
        for (int c = 0; c < 3; ++c) {
          // Rounded division: 64 at alpha 128 gives (16320 + 64) / 128 = 128. Alpha 0 is left out
          // to avoid dividing by zero, and 255 needs no change.
          uint32_t v = rgb[c];
          // The RGBA interface premultiplies unassociated alpha; undo it.
          if (unpremultiply_ && a != 0 && a != 255) v = (v * 255 + a / 2) / a;
          d[c] = static_cast<uint8_t>(v > 255 ? 255 : v);
        }
        d[3] = static_cast<uint8_t>(a);
        break;
      }
    }
  }
}

}  // namespace Tessa
