/*
 * Turns rows of one colour layout into another by table lookup, one input row for each output row.
 * A derived constructor fills rgbTable_ or byteTable_ and then calls finish(), which fixes the
 * output model, the width and the row count. After that getNextRow() pulls an input row and either
 * hands it on unchanged or sends it through convert(). mapColor() puts a single colour through the
 * same tables, so a table entry has to mean the same in both.
 */
#include "tessa/convert/colour_converter.h"

#include <cstring>

#include "tessa/model/data_model.h"
#include "tessa/session/exceptions.h"

namespace Tessa {

namespace {

int32_t modelTypeOfKind(int32_t kind) {
  switch (kind) {
    case kColourRgb: return kModelRgb;
    case kColourPalette: return kModelPalette;
    case kColourGray: return kModelGray;
    case kColourBitonal: return kModelBitonal;
    default: return 0;
  }
}

bool isByteKind(int32_t kind) { return kind == kColourPalette || kind == kColourGray; }

}  // namespace

ColourConverter::ColourConverter(RowProviderInterface* input, int32_t sourceKind)
    : sourceKind_(sourceKind) {
  // The identity in byteTable_ is relied on where a derived class leaves it alone: gray level 77
  // becomes palette index 77, and bits 0 and 1 become indexes 0 and 1.
  for (int i = 0; i < 256; ++i) {
    rgbTable_[i] = makeRgba(0, 0, 0);
    byteTable_[i] = static_cast<uint8_t>(i);
  }
  if (!addInput(input)) throw new ImageFilterException(1, ExceptionText::kNoValidInputs);
  if (input->dataModel().colourKind() != sourceKind)
    throw new ImageFilterException(1, ExceptionText::kNoValidInputs);
}

ColourConverter::~ColourConverter() = default;

const DataModel& ColourConverter::sourceModel() const { return input(0)->dataModel(); }

// The tables and passThrough_ must be set before this call, since passThrough_ decides below
// whether a row buffer is allocated.
void ColourConverter::finish(int32_t targetKind, const DataModel& outputModel) {
  targetKind_ = targetKind;
  RowProviderInterface* in = input(0);
  Size size = in->size();
  width_ = size.width;
  // Takes the rows the input still has rather than its height, so a partly read input yields just
  // the rest.
  remaining_ = in->rowsRemaining();
  init(size, outputModel);
  bytesPerRow();  // raises for a width that has no valid row size
  if (!passThrough_) row_.resize(in->bytesPerRow());
}

int32_t ColourConverter::rowsRemaining() const { return remaining_; }

int32_t ColourConverter::getNextRow(DataBuffer& buffer) {
  if (remaining_ <= 0) return 0;
  // Checked before the input is touched, so a buffer that is too small raises without using up a
  // row.
  if (buffer.size() < bytesPerRow() || !buffer.data())
    throw new ImageFilterException(5, "Row buffer too small");
  RowProviderInterface* in = input(0);
  if (passThrough_) {
    in->getNextRow(buffer);
  } else {
    in->getNextRow(row_);
    convert(row_.data(), buffer.data());
  }
  --remaining_;
  return 1;
}

void ColourConverter::convert(const uint8_t* src, uint8_t* dst) const {
  const int32_t w = width_;
  if (sourceKind_ == kColourRgb) {
    // RGB -> gray is the only conversion out of RGB.
    for (int32_t x = 0; x < w; ++x) dst[x] = grayOf(src[4 * x], src[4 * x + 1], src[4 * x + 2]);
    return;
  }
  if (isByteKind(sourceKind_)) {
    if (targetKind_ == kColourRgb) {
      for (int32_t x = 0; x < w; ++x) storeRgba(dst + 4 * x, rgbTable_[src[x]]);
    } else if (targetKind_ == kColourBitonal) {
      // The leftmost pixel goes into the top bit, and the table must hold 0 or 1 here. With w =
      // 10, whole is 1 and rest is 2: pixels 8 and 9 land in bits 7 and 6 of dst[1], and its low
      // six bits stay 0.
      int32_t whole = w / 8;
      for (int32_t i = 0; i < whole; ++i) {
        uint8_t byte = 0;
        for (int b = 0; b < 8; ++b) byte = static_cast<uint8_t>((byte << 1) | byteTable_[src[8 * i + b]]);
        dst[i] = byte;
      }
      if (int32_t rest = w % 8) {
        uint8_t byte = 0;
        for (int b = 0; b < rest; ++b)
          byte |= static_cast<uint8_t>(byteTable_[src[8 * whole + b]] << (7 - b));
        dst[whole] = byte;
      }
    } else {
      for (int32_t x = 0; x < w; ++x) dst[x] = byteTable_[src[x]];
    }
    return;
  }
  // Bitonal source: whole bytes first, then the remaining w % 8 pixels.
  int32_t whole = w / 8;
  if (targetKind_ == kColourRgb) {
    const Rgba zeros = rgbTable_[0], ones = rgbTable_[1];
    for (int32_t i = 0; i < whole; ++i) {
      uint8_t* out = dst + 32 * i;
      uint8_t byte = src[i];
      if (byte == 0x00 || byte == 0xFF) {
        const Rgba c = byte ? ones : zeros;
        for (int b = 0; b < 8; ++b) storeRgba(out + 4 * b, c);
      } else {
        for (int b = 0; b < 8; ++b) storeRgba(out + 4 * b, (byte >> (7 - b)) & 1 ? ones : zeros);
      }
    }
    for (int32_t b = 0; b < w % 8; ++b)
      storeRgba(dst + 32 * whole + 4 * b, (src[whole] >> (7 - b)) & 1 ? ones : zeros);
  } else {
    for (int32_t i = 0; i < whole; ++i)
      for (int b = 0; b < 8; ++b) dst[8 * i + b] = byteTable_[(src[i] >> (7 - b)) & 1];
    for (int32_t b = 0; b < w % 8; ++b) dst[8 * whole + b] = byteTable_[(src[whole] >> (7 - b)) & 1];
  }
}

ColorValue ColourConverter::mapColor(const ColorValue& value) const {
  ColorValue v = ImageFilter::mapColor(value);
  if (v.modelType != modelTypeOfKind(sourceKind_)) return v;
  // The key must stay within the 256 table entries: a nonzero bitonal value counts as 1, and 0x1FF
  // from a palette or gray source reads entry 255.
  uint32_t key;
  if (sourceKind_ == kColourRgb)
    key = grayOf(static_cast<Rgba>(v.value));
  else if (sourceKind_ == kColourBitonal)
    key = v.value ? 1 : 0;
  else
    key = v.value & 0xFF;
  if (sourceKind_ == kColourRgb)
    v.value = key;  // RGB -> gray
  else if (targetKind_ == kColourRgb)
    v.value = rgbTable_[key];
  else
    v.value = byteTable_[key];
  v.modelType = modelTypeOfKind(targetKind_);
  return v;
}

}  // namespace Tessa
