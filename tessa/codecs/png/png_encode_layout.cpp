/*
 * Turns a write frame's size, colour kind, palette and properties into the header fields and
 * chunks the PNG encoder writes. pngEncodeLayout first settles colour type, bit depth and palette,
 * then walks the properties and passes each known kind to a helper that fills in the chunks. The
 * helpers read the colour type and depth already chosen, so that order must stay. A frame that
 * cannot be stored raises an exception, whereas a property that does not fit is skipped and the
 * image is still written.
 */
#include "tessa/codecs/png/png_encode_layout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tessa/codec/property_values.h"
#include "tessa/codecs/png/png_properties.h"
#include "tessa/codecs/png/png_write_file.h"
#include "tessa/model/color_value.h"
#include "tessa/model/data_type.h"
#include "tessa/session/exceptions.h"
#include "tessa/support/checked.h"

namespace Tessa {

namespace {

using PngLibrary::EncodeLayout;

// The exception is thrown as a heap pointer, so handlers must catch it by pointer and delete it.
[[noreturn]] void refuse(const std::string& why) {
  throw new FormatCodecException(kInvalidParameter,
                                 std::string(ExceptionText::kInvalidParameter) + ": " + why);
}

// PNG stores palette indexes in 1, 2, 4 or 8 bits: a width in between is
// widened to the next one, which holds the same indexes.
int paletteDepth(int32_t bits) {
  // For example, 3 bits become 4 and 5 bits become 8. Zero or negative widths give 1, and widths
  // above 8 give 8.
  if (bits <= 1) return 1;
  if (bits <= 2) return 2;
  if (bits <= 4) return 4;
  return 8;
}

// A density as pixels per metre, the one unit PNG knows.
bool toPixelsPerMetre(double value, int32_t unit, uint32_t& out) {
  // A unit that is neither per inch nor per centimetre leaves the value as it is, already per
  // metre.
  double perMetre = value;
  // 72 per inch is 72 * 100 / 2.54 = 2834.6, which is stored as 2835.
  if (unit == FormatCodecDensity::kPerInch) perMetre = value * 100.0 / 2.54;
  else if (unit == FormatCodecDensity::kPerCentimetre) perMetre = value * 100.0;
  // The range is tested before the conversion because casting NaN or an oversized value would be
  // undefined. From 0.5 up the value rounds to at least 1, and the upper bound is the largest
  // integer PNG allows. On failure out keeps its old value.
  if (!std::isfinite(perMetre) || perMetre < 0.5 || perMetre > 2147483647.0) return false;
  out = static_cast<uint32_t>(std::lround(perMetre));
  return true;
}

// A keyword PNG accepts: 1 to 79 printable Latin-1 characters, no leading,
// trailing or doubled spaces.
bool isValidKeyword(const std::string& k) {
  if (k.empty() || k.size() > 79 || k.front() == ' ' || k.back() == ' ') return false;
  for (size_t i = 0; i < k.size(); ++i) {
    // Plain char may be signed; without the cast, Latin-1 letters above 127 would be negative and
    // fail the test for control characters.
    unsigned char c = static_cast<unsigned char>(k[i]);
    if (c < 32 || (c > 126 && c < 161)) return false;
    if (c == ' ' && i > 0 && k[i - 1] == ' ') return false;
  }
  return true;
}

// The level arrives either as a PngCompression property or as the selected integer member of an
// exclusive set. If neither cast succeeds, the layout keeps the level it had.
void applyCompression(const FormatCodecPropertyInterface& p, EncodeLayout& s) {
  if (auto* png = dynamic_cast<const PngCompression*>(&p)) {
    s.compressionLevel = png->level();
  } else if (auto* set = dynamic_cast<const FormatCodecExclusivePropertySetInterface*>(&p)) {
    if (auto* level = dynamic_cast<const FormatCodecIntProperty*>(set->member(set->selected())))
      s.compressionLevel = std::clamp(level->value(), 0, 9);
  }
}

void applyDensity(const FormatCodecDensity& d, EncodeLayout& s) {
  PngLibrary::Chunks& c = s.chunks;
  const int32_t unit = d.unit();
  // The values go through the per-metre path just to be range-checked and rounded: 4 by 3 is
  // stored as 4 and 3 with unit 0.
  if (unit == FormatCodecDensity::kNoUnit) {
    // Only the aspect ratio is known.
    if (!toPixelsPerMetre(d.xResolution(), FormatCodecDensity::kPerMetre, c.densityX) ||
        !toPixelsPerMetre(d.yResolution(), FormatCodecDensity::kPerMetre, c.densityY))
      return;
    c.densityUnit = 0;
  } else {
    // Both axes must convert before hasDensity is set. If the second fails, densityX may already
    // be filled, but the encoder ignores it without the flag.
    if (!toPixelsPerMetre(d.xResolution(), unit, c.densityX) ||
        !toPixelsPerMetre(d.yResolution(), unit, c.densityY))
      return;
    c.densityUnit = 1;
  }
  c.hasDensity = true;
}

void applyTransparency(const FormatCodecTransparency& t, int32_t paletteCount, EncodeLayout& s) {
  PngLibrary::Chunks& c = s.chunks;
  switch (s.colourType) {
    case PngLibrary::kRgb:
      if (!t.hasKeyColor()) return;
      c.transparentColour.red = redOf(t.keyColor());
      c.transparentColour.green = greenOf(t.keyColor());
      c.transparentColour.blue = blueOf(t.keyColor());
      c.hasTransparency = true;
      return;
    case PngLibrary::kGray:
      // A bitonal key has no agreed meaning; only 8-bit gray keys are kept.
      if (!t.hasKeyColor() || s.bitDepth != 8) return;
      c.transparentColour.gray = static_cast<uint16_t>(t.keyColor() & 0xFF);
      c.hasTransparency = true;
      return;
    case PngLibrary::kPalette: {
      std::vector<uint8_t> alpha;
      // An explicit alpha table wins over a key colour, which for palette images is an index
      // rather than a colour.
      auto* png = dynamic_cast<const PngTransparency*>(&t);
      if (png && !png->paletteAlpha().empty()) {
        alpha = png->paletteAlpha();
      } else if (t.hasKeyColor() && t.keyColor() < static_cast<uint32_t>(paletteCount)) {
        // Key index 3 gives the table 255, 255, 255, 0. Entries beyond the table's end count as
        // opaque in PNG, so it can stop at the key.
        alpha.assign(t.keyColor() + 1, 255);
        alpha.back() = 0;
      }
      // PNG does not allow more alpha entries than palette entries.
      if (alpha.size() > static_cast<size_t>(paletteCount)) alpha.resize(static_cast<size_t>(paletteCount));
      if (alpha.empty()) return;
      c.paletteAlpha = std::move(alpha);
      c.hasTransparency = true;
      return;
    }
    default:
      return;  // an alpha channel needs no chunk
  }
}

// The background must be expressed in the image's own colour type. Gray is spread over the three
// channels for RGB images, RGB is reduced to gray for gray images, and a palette image accepts
// just an index from its own palette.
void applyBackground(const FormatCodecColorProperty& b, int32_t paletteCount, EncodeLayout& s) {
  PngLibrary::Chunks& c = s.chunks;
  const uint32_t v = b.colour();
  switch (s.colourType) {
    case PngLibrary::kRgb:
    case PngLibrary::kRgbAlpha:
      if (b.modelType() == kModelRgb) {
        c.background.red = redOf(v);
        c.background.green = greenOf(v);
        c.background.blue = blueOf(v);
      } else if (b.modelType() == kModelGray) {
        c.background.red = c.background.green = c.background.blue = static_cast<uint16_t>(v & 0xFF);
      } else {
        return;
      }
      break;
    case PngLibrary::kGray: {
      // Bitonal values map bit 1 to black (0) and bit 0 to white (255). The value 256 marks a
      // colour model that has no gray equivalent and is turned away on the next line.
      uint32_t level = b.modelType() == kModelRgb ? grayOf(v)
                       : b.modelType() == kModelGray ? (v & 0xFF)
                       : b.modelType() == kModelBitonal ? ((v & 1) ? 0u : 255u)
                                                         : 256u;
      if (level > 255) return;
      // A 1-bit image needs a sample of 0 or 1, so level 127 becomes 0 and 128 becomes 1.
      c.background.gray = static_cast<uint16_t>(s.bitDepth == 1 ? (level >= 128 ? 1 : 0) : level);
      break;
    }
    case PngLibrary::kPalette:
      // The palette has at most 256 entries by now, so an index that passes this test fits the
      // byte it is cast to.
      if (b.modelType() != kModelPalette || v >= static_cast<uint32_t>(paletteCount)) return;
      c.background.index = static_cast<uint8_t>(v);
      break;
    default:
      return;
  }
  c.hasBackground = true;
}

void applyNamed(const FormatCodecPropertyInterface& p, int32_t paletteCount, EncodeLayout& s) {
  PngLibrary::Chunks& c = s.chunks;
  if (auto* gamma = dynamic_cast<const PngGamma*>(&p)) {
    // The gAMA chunk stores gamma times 100000 in a 31-bit integer; 21474 gives 2147400000, which
    // still fits.
    if (std::isfinite(gamma->value()) && gamma->value() > 0 && gamma->value() <= 21474.0) {
      c.hasGamma = true;
      c.gamma = gamma->value();
    }
  } else if (auto* srgb = dynamic_cast<const PngSRGB*>(&p)) {
    c.hasSrgb = true;
    c.srgbIntent = std::clamp(srgb->value(), 0, 3);
  } else if (auto* scale = dynamic_cast<const PngScale*>(&p)) {
    const double w = scale->pixelWidth(), h = scale->pixelHeight();
    if ((scale->unit() == PngScale::kMetre || scale->unit() == PngScale::kRadian) && std::isfinite(w) &&
        std::isfinite(h) && w > 0 && h > 0) {
      c.hasScale = true;
      c.scaleUnit = scale->unit();
      c.scaleWidth = w;
      c.scaleHeight = h;
    }
  } else if (auto* offset = dynamic_cast<const PngPageOffset*>(&p)) {
    if (offset->unit() == PngPageOffset::kPixel || offset->unit() == PngPageOffset::kMicrometre) {
      c.hasPageOffset = true;
      c.offsetX = offset->x();
      c.offsetY = offset->y();
      c.offsetUnit = offset->unit();
    }
  } else if (auto* bits = dynamic_cast<const PngGraySignificantBits*>(&p)) {
    if (s.colourType == PngLibrary::kGray) {
      c.hasSignificantBits = true;
      // The significant bits must lie between 1 and the sample depth, so the value is clamped to
      // the depth chosen earlier.
      c.significantGray = static_cast<uint8_t>(std::clamp(bits->value(), 1, s.bitDepth));
    }
  } else if (auto* text = dynamic_cast<const PngText*>(&p)) {
    if (isValidKeyword(text->keyword())) c.texts.push_back({text->keyword(), text->text().text()});
  } else if (auto* histogram = dynamic_cast<const PngHistogram*>(&p)) {
    const auto& f = histogram->frequencies();
    // A histogram needs one count per palette entry. Surplus counts are cut off, while a list that
    // is too short is dropped whole.
    if (s.colourType == PngLibrary::kPalette && paletteCount > 0 &&
        f.size() >= static_cast<size_t>(paletteCount))
      c.histogram.assign(f.begin(), f.begin() + paletteCount);
  }
}

}  // namespace

// The arithmetic is done in 64 bits so that four bytes per pixel cannot overflow for wide frames.
// Bitonal widths round up to whole bytes: 10 pixels take (10 + 7) / 8 = 2 bytes.
int64_t pngInputRowBytes(const PngWriteFileFrame& frame) {
  const int64_t w = frame.width();
  switch (frame.colourKind()) {
    case kColourRgb: return 4 * w;
    case kColourBitonal: return (w + 7) / 8;
    default: return w;
  }
}

EncodeLayout pngEncodeLayout(const PngWriteFileFrame& f) {
  if (!f.isReady()) refuse("the PNG frame needs a size, a colour kind and bits per pixel");
  EncodeLayout s;
  s.width = static_cast<uint32_t>(f.width());
  s.height = static_cast<uint32_t>(f.height());
  if (pngInputRowBytes(f) > kMaxAllocationBytes) refuse("PNG rows of this width are too large");
  const FormatCodecPropertySetIterator& props = f.propertySet();
  int32_t paletteCount = 0;
  switch (f.colourKind()) {
    case kColourRgb: {
      s.bitDepth = 8;
      s.colourType = PngLibrary::kRgb;
      auto* t = dynamic_cast<const FormatCodecTransparency*>(props.findByType(kPropertyTransparency));
      // Alpha is stored just when the frame uses 32 bits and carries a transparency property that
      // does not ignore alpha; 32 bits alone are not enough.
      if (f.bitsUsed() == 32 && t && !t->isAlphaIgnored()) s.colourType = PngLibrary::kRgbAlpha;
      // RGB input has four bytes per pixel; the fourth is dropped.
      s.stripFiller = s.colourType == PngLibrary::kRgb;
      break;
    }
    case kColourPalette: {
      s.colourType = PngLibrary::kPalette;
      paletteCount = f.paletteCount();
      s.bitDepth = paletteDepth(f.bitsUsed() > 0 ? f.bitsUsed() : f.bitsPerPixel());
      // More entries than the bits used can index are kept, in wider indexes.
      while (s.bitDepth < 8 && paletteCount > (1 << s.bitDepth)) s.bitDepth *= 2;
      // After the widening, this catches an empty palette or one of more than 256 entries.
      if (paletteCount < 1 || paletteCount > (1 << s.bitDepth))
        refuse("a PNG palette of " + std::to_string(s.bitDepth) + "-bit indexes needs 1 to " +
               std::to_string(1 << s.bitDepth) + " entries, not " + std::to_string(paletteCount));
      // Each entry is three bytes, so the frame's palette must hold at least 3 * paletteCount
      // bytes.
      s.palette.assign(f.palette().begin(), f.palette().begin() + 3 * paletteCount);
      // Palette rows arrive with one byte per index, so libpng has to pack them for depths below
      // 8. Bitonal rows already hold eight pixels per byte and leave this off.
      s.pack = s.bitDepth < 8;
      break;
    }
    case kColourGray:
      // Gray rows hold 8-bit levels whatever the bits used say.
      s.colourType = PngLibrary::kGray;
      s.bitDepth = 8;
      break;
    case kColourBitonal:
      s.colourType = PngLibrary::kGray;
      s.bitDepth = 1;
      break;
    default:
      refuse("PNG cannot hold colour kind " + std::to_string(f.colourKind()));
  }

  // Properties are applied in list order. For settings that hold one value, a later property that
  // passes its checks overwrites an earlier one, while texts accumulate.
  for (int32_t i = 0; i < props.count(); ++i) {
    const FormatCodecPropertyInterface* p = props.at(i);
    if (!p) continue;
    switch (p->type()) {
      case kPropertyCompression: applyCompression(*p, s); break;
      case kPropertyDensity:
        if (auto* d = dynamic_cast<const FormatCodecDensity*>(p)) applyDensity(*d, s);
        break;
      case kPropertyTransparency:
        if (auto* t = dynamic_cast<const FormatCodecTransparency*>(p)) applyTransparency(*t, paletteCount, s);
        break;
      case kPropertyColor:
        if (auto* b = dynamic_cast<const FormatCodecColorProperty*>(p)) applyBackground(*b, paletteCount, s);
        break;
      case kPropertyNamed: applyNamed(*p, paletteCount, s); break;
      default: break;
    }
  }
  return s;
}

}  // namespace Tessa
