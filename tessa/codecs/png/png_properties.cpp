/*
 * Turns the chunk values read by the decoder into codec property objects, and maps text ids and
 * PNG keywords to the names those properties carry. The flow starts in collectPngProperties, which
 * tests the presence flags in a Chunks, scales colour samples to 8 bits where needed and adds one
 * property per chunk it accepts. The property constructors clamp or look up their arguments,
 * taking most names through pngText. The tables near the top are tied together by position, so a
 * change in order has to be made in all of them.
 */
#include "tessa/codecs/png/png_properties.h"

#include <algorithm>

#include "tessa/codec/codec_texts.h"
#include "tessa/model/color_value.h"
#include "tessa/model/data_type.h"

namespace Tessa {

namespace {

// Name text ids of the 16 format-specific properties, by index.
constexpr int32_t kCustomIds[kPngCustomPropertyCount] = {
    PngTextId::kGamma, PngTextId::kScale, PngTextId::kPageOffset, PngTextId::kSrgb,
    PngTextId::kHistogram, PngTextId::kGraySignificantBits,
    11139, 11141, 11143, 11145, 11147, 11149, 11151, 11153, 11155,  // "Author" .. "Comment"
    PngTextId::kTitle};

// The position here is the text index. textNameId computes ids from it, so a new or moved keyword
// also shifts the name it is shown under.
const char* const kKeywords[kPngTextKeywordCount] = {
    "Title",    "Author",     "Description", "Copyright", "Creation Time",
    "Software", "Disclaimer", "Warning",     "Source",    "Comment"};

// Name text ids by text index: Title, then Author .. Comment.
int32_t textNameId(int32_t textIndex) {
  // Title has an id after the others, so the formula can't reach it. Author (1) gives 11139 and
  // Comment (9) gives 11139 + 16 = 11155; an index outside the table falls back to Title.
  return textIndex <= 0 || textIndex >= kPngTextKeywordCount ? PngTextId::kTitle
                                                             : 11139 + 2 * (textIndex - 1);
}

constexpr int32_t kLevels[] = {0, 1, 3, 6, 9};
// A position in kLevels, not a level: entry 3 is level 6.
constexpr int32_t kDefaultLevelIndex = 3;

StringBuffer nameOf(int32_t id) { return pngText(id); }
// A description has the id right after its name, which is why name ids advance by two: gamma is
// named by 11105 and described by 11106.
StringBuffer descriptionOf(int32_t id) { return pngText(id + 1); }

// A stored sample at `bitDepth` as an 8-bit value.
uint32_t to8Bits(uint32_t sample, int bitDepth) {
  // Keeps the high byte without rounding: 0x80FF becomes 0x80.
  if (bitDepth >= 16) return (sample >> 8) & 0xFF;
  if (bitDepth == 8) return sample & 0xFF;
  // Lower depths are stretched so that the largest sample becomes 255. Half of the maximum is
  // added to round to nearest: sample 2 at depth 2 gives (2 * 255 + 1) / 3 = 170. A sample above
  // the maximum is capped first, and depth 0 gives 0 rather than a division by zero.
  uint32_t maximum = (1u << bitDepth) - 1;
  return maximum ? (std::min(sample, maximum) * 255 + maximum / 2) / maximum : 0;
}

bool isGrayType(int colourType) {
  return colourType == PngLibrary::kGray || colourType == PngLibrary::kGrayAlpha;
}

}  // namespace

int32_t pngCustomPropertyTextId(int32_t index) {
  return index >= 0 && index < kPngCustomPropertyCount ? kCustomIds[index] : 0;
}

StringBuffer pngText(int32_t id) {
  StringBuffer out;
  loadCodecText(id, out);
  return out;
}

// Never null: an index out of range answers "Title".
const char* pngTextKeyword(int32_t textIndex) {
  return textIndex >= 0 && textIndex < kPngTextKeywordCount ? kKeywords[textIndex] : kKeywords[0];
}

// The comparison is exact and case-sensitive, so "author" gives 0. A result of 0 therefore does
// not prove that the keyword was "Title".
int32_t pngTextIndexOf(const std::string& keyword) {
  for (int32_t i = 0; i < kPngTextKeywordCount; ++i)
    if (keyword == kKeywords[i]) return i;
  return 0;
}

PngGamma::PngGamma(double gamma)
    : FormatCodecDoubleProperty(kPropertyNamed, nameOf(PngTextId::kGamma),
                                descriptionOf(PngTextId::kGamma), gamma) {}
FormatCodecPropertyInterface* PngGamma::clone() const { return new PngGamma(*this); }

// The intent is clamped to the property's own range, so a 7 is stored as 3.
PngSRGB::PngSRGB(int32_t intent)
    : FormatCodecIntProperty(kPropertyNamed, nameOf(PngTextId::kSrgb), descriptionOf(PngTextId::kSrgb),
                             0, 3, std::clamp(intent, 0, 3)) {}
FormatCodecPropertyInterface* PngSRGB::clone() const { return new PngSRGB(*this); }

PngScale::PngScale(int32_t unit, double width, double height)
    : FormatCodecPropertyInterface(kPropertyNamed, kValueStructured, nameOf(PngTextId::kScale),
                                   descriptionOf(PngTextId::kScale)),
      unit_(unit),
      width_(width),
      height_(height) {}
FormatCodecPropertyInterface* PngScale::clone() const { return new PngScale(*this); }

PngPageOffset::PngPageOffset(int32_t x, int32_t y, int32_t unit)
    : FormatCodecPropertyInterface(kPropertyNamed, kValueStructured, nameOf(PngTextId::kPageOffset),
                                   descriptionOf(PngTextId::kPageOffset)),
      x_(x),
      y_(y),
      unit_(unit) {}
FormatCodecPropertyInterface* PngPageOffset::clone() const { return new PngPageOffset(*this); }

PngGraySignificantBits::PngGraySignificantBits(int32_t bits)
    : FormatCodecIntProperty(kPropertyNamed, nameOf(PngTextId::kGraySignificantBits),
                             descriptionOf(PngTextId::kGraySignificantBits), 1, 16,
                             std::clamp(bits, 1, 16)) {}
FormatCodecPropertyInterface* PngGraySignificantBits::clone() const {
  return new PngGraySignificantBits(*this);
}

PngHistogram::PngHistogram(std::vector<uint16_t> frequencies)
    : FormatCodecPropertyInterface(kPropertyNamed, kValueStructured, nameOf(PngTextId::kHistogram),
                                   descriptionOf(PngTextId::kHistogram)),
      frequencies_(std::move(frequencies)) {}
FormatCodecPropertyInterface* PngHistogram::clone() const { return new PngHistogram(*this); }

PngText::PngText(int32_t textIndex, const std::string& text)
    : PngText(std::string(pngTextKeyword(textIndex)), text) {}

// The keyword picks the name, and the text index is stored beside it. "Software" has index 5, so
// its name id is 11139 + 8 = 11147 and its description id 11148.
PngText::PngText(const std::string& keyword, const std::string& text)
    : FormatCodecStringProperty(kPropertyNamed, nameOf(textNameId(pngTextIndexOf(keyword))),
                                descriptionOf(textNameId(pngTextIndexOf(keyword))),
                                StringBuffer::fromText(text), 0),
      textIndex_(pngTextIndexOf(keyword)),
      keyword_(keyword) {}
FormatCodecPropertyInterface* PngText::clone() const { return new PngText(*this); }

// The name and description are literals here, so they don't depend on the codec texts being
// present.
PngTransparency::PngTransparency()
    : FormatCodecTransparency(StringBuffer::fromText("Transparency"),
                              StringBuffer::fromText("Alpha channel or transparent colour")) {}
FormatCodecPropertyInterface* PngTransparency::clone() const { return new PngTransparency(*this); }

PngDensity::PngDensity(double x, double y, int32_t unit)
    : FormatCodecDensity(StringBuffer::fromText("Density"),
                         StringBuffer::fromText("Pixels per unit, horizontally and vertically"), x, y,
                         unit) {}
FormatCodecPropertyInterface* PngDensity::clone() const { return new PngDensity(*this); }

PngBackground::PngBackground(uint32_t colour, int32_t modelType)
    : FormatCodecColorProperty(StringBuffer::fromText("Background"),
                               StringBuffer::fromText("Background colour"), colour, modelType) {}
FormatCodecPropertyInterface* PngBackground::clone() const { return new PngBackground(*this); }

PngCompression::PngCompression()
    : FormatCodecExclusivePropertySetInterface(kPropertyCompression, nameOf(PngTextId::kCompression),
                                               descriptionOf(PngTextId::kCompression)) {
  setIntegers(3, 1);
  // Members are added in kLevels order, with name ids 11175, 11177 and so on up to 11183. The
  // count of 5 must match the length of kLevels, and the order must hold for the default selection
  // below to land on level 6.
  for (int32_t i = 0; i < 5; ++i) {
    int32_t id = PngTextId::kFirstLevel + 2 * i;
    addMember(FormatCodecIntProperty(kPropertyCompression, pngText(id), pngText(id + 1), 0, 9,
                                     kLevels[i]));
  }
  select(kDefaultLevelIndex);
}
FormatCodecPropertyInterface* PngCompression::clone() const { return new PngCompression(*this); }

// The cast gives null when there is no selected member or it isn't an integer property; the
// default level then stands in.
int32_t PngCompression::level() const {
  auto* member = dynamic_cast<const FormatCodecIntProperty*>(this->member(selected()));
  return member ? member->value() : kLevels[kDefaultLevelIndex];
}

// The order of the blocks is the order in which a frame lists its properties. The histogram is
// left out here; the frame adds it only for a lookup by name.
void collectPngProperties(const PngLibrary::Chunks& c, int colourType, int bitDepth,
                          FormatCodecPropertySetIterator& out) {
  if (colourType == PngLibrary::kRgbAlpha || c.hasTransparency) {
    PngTransparency t;
    // With a full RGBA image the alpha channel carries the transparency, so no key colour is set.
    if (colourType != PngLibrary::kRgbAlpha) {
      const PngLibrary::Rgb16& key = c.transparentColour;
      if (colourType == PngLibrary::kPalette) {
        t.setPaletteAlpha(c.paletteAlpha);
        // The key is an index into the palette: alphas 255, 0, 0 give key 1. If no entry is fully
        // transparent, no key is set and the alphas alone describe the palette.
        auto clear = std::find(c.paletteAlpha.begin(), c.paletteAlpha.end(), 0);
        if (clear != c.paletteAlpha.end())
          t.setKeyColor(static_cast<uint32_t>(clear - c.paletteAlpha.begin()));
      } else if (isGrayType(colourType)) {
        // Scaled like decoded gray: level 15 at depth 4 becomes 255.
        t.setKeyColor(to8Bits(key.gray, bitDepth));
      } else {
        // Alpha 0 marks the key colour itself as transparent.
        t.setKeyColor(makeRgba(to8Bits(key.red, bitDepth), to8Bits(key.green, bitDepth),
                               to8Bits(key.blue, bitDepth), 0));
      }
    }
    out.add(t);
  }
  if (c.hasGamma) out.add(PngGamma(c.gamma));
  // A density of zero on either axis is dropped. Units other than 1 are passed on as having no
  // unit.
  if (c.hasDensity && c.densityX > 0 && c.densityY > 0)
    out.add(PngDensity(c.densityX, c.densityY,
                       c.densityUnit == 1 ? FormatCodecDensity::kPerMetre : FormatCodecDensity::kNoUnit));
  // The value depends on the colour type: an unscaled palette index, an 8-bit gray level or an RGB
  // colour. The model type passed with it tells readers which one it is.
  if (c.hasBackground) {
    const PngLibrary::Rgb16& b = c.background;
    if (colourType == PngLibrary::kPalette)
      out.add(PngBackground(b.index, kModelPalette));
    else if (isGrayType(colourType))
      out.add(PngBackground(to8Bits(b.gray, bitDepth), kModelGray));
    else
      out.add(PngBackground(
          makeRgba(to8Bits(b.red, bitDepth), to8Bits(b.green, bitDepth), to8Bits(b.blue, bitDepth)),
          kModelRgb));
  }
  if (c.hasSrgb) out.add(PngSRGB(c.srgbIntent));
  if (c.hasScale) out.add(PngScale(c.scaleUnit, c.scaleWidth, c.scaleHeight));
  if (c.hasPageOffset) out.add(PngPageOffset(c.offsetX, c.offsetY, c.offsetUnit));
  // Gray below 8 bits reports its stored depth even without an sBIT chunk, so a plain 4-bit image
  // gives 4. An 8-bit image gets this property only when the chunk is present.
  if (isGrayType(colourType) && (c.hasSignificantBits || bitDepth < 8))
    out.add(PngGraySignificantBits(c.hasSignificantBits ? c.significantGray : bitDepth));
  // Repeated keywords are not merged: two Comment chunks give two properties.
  for (const PngLibrary::TextChunk& t : c.texts) out.add(PngText(t.keyword, t.text));
}

}  // namespace Tessa
