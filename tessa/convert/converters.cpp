/*
 * Sets up the concrete conversions; the row work itself is left to the ColourConverter base. Each
 * constructor checks the source model, fills the table its target needs, builds an output model
 * that carries over alpha where the conversion keeps it, and calls finish() last. Pairs of source
 * and target that have no conversion end in badTarget(). The helpers hold the rules shared by
 * several constructors, such as the black threshold and the colours of the two bit values.
 */
#include "tessa/convert/converters.h"

#include "tessa/model/data_model.h"
#include "tessa/session/exceptions.h"

namespace Tessa {

namespace {


// Alpha sits in the top byte: 0xFF112233 with alpha 0x80 becomes 0x80112233.
Rgba withAlpha(Rgba c, uint8_t alpha) { return (c & 0x00FFFFFFu) | (uint32_t(alpha) << 24); }

// Runs in the initialiser list, before the base constructor can refuse a null, so it has to make
// that check itself. The base's comparison of kinds then holds by construction, and unsupported
// kinds are left to the switch in the derived constructor.
int32_t sourceKindOf(RowProviderInterface* input) {
  if (!input) throw new ImageFilterException(1, ExceptionText::kNoValidInputs);
  return input->dataModel().colourKind();
}

[[noreturn]] void badTarget() { throw new ImageFilterException(1, ExceptionText::kNoValidInputs); }

// The source model as the class its colour kind promises; a plain model
// that merely claims a colour kind is refused.
template <class Model>
const Model& as(const DataModel& model) {
  // The pointer form of the cast yields null instead of raising std::bad_cast, so a mismatch
  // reaches the caller as an ImageFilterException.
  const auto* typed = dynamic_cast<const Model*>(&model);
  if (!typed) badTarget();
  return *typed;
}

// Bit 0 is white, bit 1 black; each keeps the alpha of its bit value.
void bitonalColours(const RgbGrayModel& bitonal, Rgba& zero, Rgba& one) {
  zero = withAlpha(kBitonalColours[0], bitonal.alpha(0));
  one = withAlpha(kBitonalColours[1], bitonal.alpha(1));
}

// Palette index -> gray level for the palette's entries; indexes past the
// entries read as black. The output alpha of a level is that of the last
// entry with that level.
void paletteToGray(const RgbPalettedModel& palette, uint8_t table[256], RgbGrayModel& out) {
  for (int i = 0; i < 256; ++i) table[i] = 0;
  for (int32_t i = 0; i < palette.numEntries(); ++i) {
    Rgba e = palette.entry(i);
    table[i] = grayOf(e);
    // Several entries can share a level: if entries 3 and 9 both come out as level 90 with alpha
    // 255 and 0, level 90 ends up with alpha 0.
    out.setAlpha(table[i], alphaOf(e));
  }
}

void grayToBitonal(const RgbGrayModel& gray, uint8_t table[256], BitonalModel& out) {
  // Level 127 becomes bit 1 and level 128 becomes bit 0. One bit value stands for many levels, so
  // its alpha is taken from the pure level: white from 255, black from 0. The alphas of the levels
  // between are not carried over.
  for (int i = 0; i < 256; ++i) table[i] = i < 128 ? 1 : 0;
  out.setAlpha(0, gray.alpha(255));
  out.setAlpha(1, gray.alpha(0));
}

}  // namespace

// No table is filled, because the base computes the gray of an RGB pixel directly from its
// components.
RgbToGray::RgbToGray(RowProviderInterface* input) : ColourConverter(input, kColourRgb) {
  finish(kColourGray, RgbGrayModel());
}

ConvertToRgb::ConvertToRgb(RowProviderInterface* input)
    : ColourConverter(input, sourceKindOf(input)) {
  const DataModel& source = sourceModel();
  switch (source.colourKind()) {
    case kColourPalette: {
      const auto& palette = as<RgbPalettedModel>(source);
      // Covers all 256 byte values instead of stopping at numEntries(), so that whatever index a
      // row holds has been looked up in the palette.
      for (int i = 0; i < 256; ++i) rgbTable_[i] = palette.entry(i);
      break;
    }
    case kColourGray: {
      const auto& gray = as<RgbGrayModel>(source);
      for (int i = 0; i < 256; ++i) rgbTable_[i] = makeRgba(i, i, i, gray.alpha(i));
      break;
    }
    case kColourBitonal:
      bitonalColours(as<RgbGrayModel>(source), rgbTable_[0], rgbTable_[1]);
      break;
    default:
      badTarget();
  }
  finish(kColourRgb, RgbModel(32));
}

ConvertGrayTo::ConvertGrayTo(RowProviderInterface* input, int32_t targetKind)
    : ColourConverter(input, kColourGray) {
  const auto& gray = as<RgbGrayModel>(sourceModel());
  switch (targetKind) {
    case kColourRgb: {
      // One level with an alpha other than 255 is enough to choose the 32-bit model; a fully
      // opaque gray model gets the 24-bit one.
      bool anyAlpha = false;
      for (int i = 0; i < 256; ++i) {
        rgbTable_[i] = makeRgba(i, i, i, gray.alpha(i));
        anyAlpha = anyAlpha || gray.alpha(i) != 255;
      }
      finish(kColourRgb, RgbModel(anyAlpha ? 32 : 24));
      break;
    }
    case kColourPalette: {
      Rgba entries[256];
      for (int i = 0; i < 256; ++i) entries[i] = makeRgba(i, i, i, gray.alpha(i));
      // Entry i is gray level i, so a gray byte is already the right index and rows need no
      // change. The flag must be set before finish(), which then allocates no row buffer;
      // byteTable_ stays the identity for mapColor().
      passThrough_ = true;
      finish(kColourPalette, RgbPalettedModel(256, entries));
      break;
    }
    case kColourBitonal: {
      BitonalModel out;
      grayToBitonal(gray, byteTable_, out);
      finish(kColourBitonal, out);
      break;
    }
    default:
      badTarget();
  }
}

ConvertToGray::ConvertToGray(RowProviderInterface* input)
    : ColourConverter(input, sourceKindOf(input)) {
  const DataModel& source = sourceModel();
  RgbGrayModel out;
  switch (source.colourKind()) {
    // An RGB source needs neither a table nor alpha values, so the output model stays as
    // constructed.
    case kColourRgb:
      break;
    case kColourPalette:
      paletteToGray(as<RgbPalettedModel>(source), byteTable_, out);
      break;
    case kColourBitonal: {
      const auto& bitonal = as<RgbGrayModel>(source);
      byteTable_[0] = 255;
      byteTable_[1] = 0;
      // The index changes meaning here: the source alpha is looked up by bit value, the output
      // alpha by gray level, so bit 0 supplies level 255.
      out.setAlpha(255, bitonal.alpha(0));
      out.setAlpha(0, bitonal.alpha(1));
      break;
    }
    default:
      badTarget();
  }
  finish(kColourGray, out);
}

ConvertBitonalTo::ConvertBitonalTo(RowProviderInterface* input, int32_t targetKind)
    : ColourConverter(input, kColourBitonal) {
  const auto& bitonal = as<RgbGrayModel>(sourceModel());
  Rgba zero, one;
  bitonalColours(bitonal, zero, one);
  switch (targetKind) {
    case kColourRgb:
      rgbTable_[0] = zero;
      rgbTable_[1] = one;
      finish(kColourRgb, RgbModel(32));
      break;
    case kColourPalette: {
      // The bit value serves as the palette index. The untouched identity in byteTable_ unpacks
      // each bit into a byte of 0 or 1.
      const Rgba entries[2] = {zero, one};
      finish(kColourPalette, RgbPalettedModel(2, entries));
      break;
    }
    case kColourGray: {
      RgbGrayModel out;
      byteTable_[0] = 255;
      byteTable_[1] = 0;
      out.setAlpha(255, bitonal.alpha(0));
      out.setAlpha(0, bitonal.alpha(1));
      finish(kColourGray, out);
      break;
    }
    default:
      badTarget();
  }
}

GrayToBitonal::GrayToBitonal(RowProviderInterface* input) : ColourConverter(input, kColourGray) {
  BitonalModel out;
  grayToBitonal(as<RgbGrayModel>(sourceModel()), byteTable_, out);
  finish(kColourBitonal, out);
}

ConvertPaletteTo::ConvertPaletteTo(RowProviderInterface* input, int32_t targetKind)
    : ColourConverter(input, kColourPalette) {
  const auto& palette = as<RgbPalettedModel>(sourceModel());
  switch (targetKind) {
    case kColourRgb: {
      bool anyAlpha = false;
      for (int i = 0; i < 256; ++i) rgbTable_[i] = palette.entry(i);
      // Looks at the palette's own entries alone, unlike the loop above, so indexes past the end
      // have no say in the choice between 24 and 32 bits.
      for (int32_t i = 0; i < palette.numEntries(); ++i)
        anyAlpha = anyAlpha || alphaOf(palette.entry(i)) != 255;
      finish(kColourRgb, RgbModel(anyAlpha ? 32 : 24));
      break;
    }
    case kColourGray: {
      RgbGrayModel out;
      paletteToGray(palette, byteTable_, out);
      finish(kColourGray, out);
      break;
    }
    default:
      badTarget();
  }
}

ConvertToPalette::ConvertToPalette(RowProviderInterface* input)
    : ColourConverter(input, sourceKindOf(input)) {
  switch (sourceModel().colourKind()) {
    case kColourGray: {
      Rgba entries[256];
      for (int i = 0; i < 256; ++i) entries[i] = makeRgba(i, i, i);
      passThrough_ = true;
      finish(kColourPalette, RgbPalettedModel(256, entries));
      break;
    }
    case kColourBitonal: {
      Rgba zero, one;
      bitonalColours(as<RgbGrayModel>(sourceModel()), zero, one);
      const Rgba entries[2] = {zero, one};
      finish(kColourPalette, RgbPalettedModel(2, entries));
      break;
    }
    default:
      badTarget();
  }
}

}  // namespace Tessa
