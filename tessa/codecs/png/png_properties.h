#pragma once
// The PNG ancillary chunks as codec properties, and the 16 format-specific
// property names of the codec.

#include <cstdint>
#include <string>
#include <vector>

#include "tessa/codec/property.h"
#include "tessa/codec/property_values.h"
#include "tessa/codecs/png/png_library.h"

namespace Tessa {

// Codec text ids.
namespace PngTextId {
inline constexpr int32_t kPrimary = 11100;
inline constexpr int32_t kSecondary = 11101;
inline constexpr int32_t kVariant = 11102;
inline constexpr int32_t kGamma = 11105;
inline constexpr int32_t kScale = 11111;
inline constexpr int32_t kPageOffset = 11123;
inline constexpr int32_t kSrgb = 11137;
inline constexpr int32_t kHistogram = 11167;
inline constexpr int32_t kGraySignificantBits = 11169;
inline constexpr int32_t kTitle = 11157;
inline constexpr int32_t kCompression = 11173;
inline constexpr int32_t kFirstLevel = 11175;  // levels 0, 1, 3, 6, 9 at odd ids
}  // namespace PngTextId

inline constexpr int32_t kPngCustomPropertyCount = 16;

// The name text id of format-specific property `index` (0..15), or 0.
int32_t pngCustomPropertyTextId(int32_t index);
// Loads a codec text (empty when the texts are missing).
StringBuffer pngText(int32_t id);

// The ten keywords the codec names, in text index order ("Title" is 0).
inline constexpr int32_t kPngTextKeywordCount = 10;
const char* pngTextKeyword(int32_t textIndex);
// The text index of a keyword; other keywords are delivered as index 0.
int32_t pngTextIndexOf(const std::string& keyword);

class PngGamma : public FormatCodecDoubleProperty {
 public:
  explicit PngGamma(double gamma);
  FormatCodecPropertyInterface* clone() const override;
};

class PngSRGB : public FormatCodecIntProperty {
 public:
  explicit PngSRGB(int32_t intent);  // 0..3
  FormatCodecPropertyInterface* clone() const override;
};

// sCAL: the physical size of a pixel.
class PngScale : public FormatCodecPropertyInterface {
 public:
  enum Unit : int32_t { kMetre = 1, kRadian = 2 };
  PngScale(int32_t unit, double width, double height);
  FormatCodecPropertyInterface* clone() const override;
  virtual int32_t unit() const { return unit_; }
  virtual double pixelWidth() const { return width_; }
  virtual double pixelHeight() const { return height_; }

 private:
  int32_t unit_;
  double width_, height_;
};

// oFFs: where the image lies on the page.
class PngPageOffset : public FormatCodecPropertyInterface {
 public:
  enum Unit : int32_t { kPixel = 0, kMicrometre = 1 };
  PngPageOffset(int32_t x, int32_t y, int32_t unit);
  FormatCodecPropertyInterface* clone() const override;
  virtual int32_t x() const { return x_; }
  virtual int32_t y() const { return y_; }
  virtual int32_t unit() const { return unit_; }

 private:
  int32_t x_, y_, unit_;
};

class PngGraySignificantBits : public FormatCodecIntProperty {
 public:
  explicit PngGraySignificantBits(int32_t bits);  // 1..16
  FormatCodecPropertyInterface* clone() const override;
};

// hIST: the frequency of each palette entry.
class PngHistogram : public FormatCodecPropertyInterface {
 public:
  explicit PngHistogram(std::vector<uint16_t> frequencies);
  FormatCodecPropertyInterface* clone() const override;
  virtual const std::vector<uint16_t>& frequencies() const { return frequencies_; }

 private:
  std::vector<uint16_t> frequencies_;
};

// A tEXt or zTXt chunk. Its name is that of its keyword's text index; the
// keyword itself is kept, so that a chunk of another keyword (delivered
// under index 0) is written back as it came.
class PngText : public FormatCodecStringProperty {
 public:
  PngText(int32_t textIndex, const std::string& text);
  PngText(const std::string& keyword, const std::string& text);
  FormatCodecPropertyInterface* clone() const override;
  virtual int32_t textIndex() const { return textIndex_; }
  virtual const std::string& keyword() const { return keyword_; }

 private:
  int32_t textIndex_;
  std::string keyword_;
};

// Transparency: an alpha channel, or the tRNS key colour (RGBA value, gray
// level or, for palettes, the first fully transparent index) with the
// palette's alphas.
class PngTransparency : public FormatCodecTransparency {
 public:
  PngTransparency();
  FormatCodecPropertyInterface* clone() const override;
  virtual const std::vector<uint8_t>& paletteAlpha() const { return paletteAlpha_; }
  virtual void setPaletteAlpha(std::vector<uint8_t> alpha) { paletteAlpha_ = std::move(alpha); }

 private:
  std::vector<uint8_t> paletteAlpha_;
};

class PngDensity : public FormatCodecDensity {
 public:
  PngDensity(double x, double y, int32_t unit);
  FormatCodecPropertyInterface* clone() const override;
};

class PngBackground : public FormatCodecColorProperty {
 public:
  PngBackground(uint32_t colour, int32_t modelType);
  FormatCodecPropertyInterface* clone() const override;
};

// The zlib level a writer uses: one of 0, 1, 3, 6 (default) and 9.
class PngCompression : public FormatCodecExclusivePropertySetInterface {
 public:
  PngCompression();
  FormatCodecPropertyInterface* clone() const override;
  // The level of the selected member (6 when none is).
  int32_t level() const;
};

// The properties a PNG's chunks give, in the order a frame lists them.
// `colourType` and `bitDepth` are the stored ones.
void collectPngProperties(const PngLibrary::Chunks& chunks, int colourType, int bitDepth,
                          FormatCodecPropertySetIterator& out);

}  // namespace Tessa
