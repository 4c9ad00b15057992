/*
 * Implements the plain pixel model and its RGB, gray, bitonal and palette variants, and decides
 * which conversions between them exist. A caller first compares two models, then asks canConvertTo
 * or canConvertFrom, and only after a yes calls the matching create operation, which does not
 * check the pair again. The answers rest on kindOf, which reads the virtual colour kind of the
 * other model. Each colour class overrides colourKind, modelType and clone, so a copy made through
 * a base pointer keeps its class.
 */
#include "tessa/model/data_model.h"

#include <algorithm>

#include "tessa/convert/converters.h"
#include "tessa/session/exceptions.h"

namespace Tessa {

namespace {

// Keeps a default tile at 32 or 64 KiB. One bit at class 3 is 512 x 512 / 8 = 32 KiB, 8 bits at
// class 2 is 256 x 256 = 64 KiB, and 32 bits at class 1 is 128 x 128 x 4 = 64 KiB. The default
// branch gives 64-bit data 64 x 64 x 8 = 32 KiB.
int32_t defaultTileClass(int32_t dataType) {
  switch (dataType) {
    case kDataType1Bit: return 3;
    case kDataType8Bit: return 2;
    case kDataType16Bit:
    case kDataType32Bit: return 1;
    default: return 0;
  }
}

// Answers -1 for attributes that are not a DataModel. That equals no colour kind, so each
// canConvert test below then answers false, as it also does for kColourNone.
int32_t kindOf(const DataModelAttributes& model) {
  return dynamic_cast<const DataModel*>(&model) ? model.colourKind() : -1;
}

}  // namespace

DataModelAttributes::~DataModelAttributes() = default;
ColorModelInterface::~ColorModelInterface() = default;

// Bits used come from the data type, so a 16-bit type gets 16. The result is built directly in the
// caller's object, which matters because the copy constructor is protected.
DataModel DataModel::withColourKind(int32_t colourKind, int32_t sampleKind, int32_t dataType) {
  return DataModel(colourKind, sampleKind, dataType, bitsPerPixelOf(dataType));
}

DataModel::DataModel(int32_t sampleKind, int32_t dataType, int32_t bitsUsed)
    : DataModel(kColourNone, sampleKind, dataType, bitsUsed) {}

DataModel::DataModel(int32_t colourKind, int32_t sampleKind, int32_t dataType, int32_t bitsUsed)
    : colourKind_(colourKind),
      dataType_(dataType),
      sampleKind_(sampleKind),
      bitsPerPixel_(bitsPerPixelOf(dataType)),
      bitsUsed_(bitsUsed),
      tileSizeClass_(defaultTileClass(dataType)) {}

DataModel::~DataModel() = default;

int32_t DataModel::dataType() const { return dataType_; }
int32_t DataModel::bitsUsed() const { return bitsUsed_; }
int32_t DataModel::colourKind() const { return colourKind_; }
// Data type codes run from 0 to 4 and the colour models answer 5 to 8, so the two ranges cannot
// collide.
int32_t DataModel::modelType() const { return dataType_; }
int32_t DataModel::sampleKind() const { return sampleKind_; }
// A derived class that does not override this is cut down to its parent class when cloned, losing
// its own fields and conversions.
DataModel* DataModel::clone() const { return new DataModel(*this); }
int32_t DataModel::tileSizeClass() const { return tileSizeClass_; }

// The default class must stay inside these ranges when either table changes. One-bit data accepts
// just 512 and 1024 pixel squares.
bool DataModel::isTileSizeClassAllowed(int32_t c) const {
  switch (dataType_) {
    case kDataType1Bit: return c == 3 || c == 4;
    case kDataType8Bit: return c >= 1 && c <= 4;
    case kDataType16Bit: return c >= 1 && c <= 3;
    case kDataType32Bit: return c >= 0 && c <= 4;
    case kDataType64Bit: return c >= 0 && c <= 2;
    default: return false;
  }
}

bool DataModel::isDataType(int32_t type) const { return type == dataType_; }

// Goes through the virtual getters, so overridden colour kinds count. Sample kind and the gray
// alpha table take no part: two gray models with different alphas are equal.
bool DataModel::equals(const DataModel& other) const {
  return colourKind() == other.colourKind() && dataType() == other.dataType() &&
         bitsUsed() == other.bitsUsed();
}

bool DataModel::notEquals(const DataModel& other) const { return !equals(other); }

// Depends on the class, not on the stored kind: a model from withColourKind(kColourRgb, ...) still
// gives null here.
const ColorModelInterface* colorModelOf(const DataModelAttributes& model) {
  return dynamic_cast<const ColorModelInterface*>(&model);
}

// RGB

RgbModel::RgbModel(int32_t bitsUsed) : RgbModel(kColourRgb, kDataType32Bit, bitsUsed) {}

// The kind passed up is stored in the base, while colourKind() of each colour class answers its
// own constant, so the two must agree.
RgbModel::RgbModel(int32_t colourKind, int32_t dataType, int32_t bitsUsed)
    : DataModel(colourKind, kSampleUnsigned, dataType, bitsUsed) {}

int32_t RgbModel::colourKind() const { return kColourRgb; }
int32_t RgbModel::modelType() const { return kModelRgb; }
DataModel* RgbModel::clone() const { return new RgbModel(*this); }

bool RgbModel::canConvertTo(const DataModelAttributes& to) const {
  int32_t k = kindOf(to);
  return k == kColourRgb || k == kColourGray;
}

// Only gray needs work. RGB models of 24 and 32 bits used compare unequal yet share one layout, so
// the input itself comes back and the caller must not assume a new object.
RowProviderInterface* RgbModel::createConverterTo(const DataModelAttributes& to,
                                                  RowProviderInterface* input) const {
  if (kindOf(to) == kColourGray) return new RgbToGray(input);
  return input;
}

bool RgbModel::canConvertFrom(const DataModelAttributes& from) const {
  int32_t k = kindOf(from);
  return k == kColourRgb || k == kColourPalette || k == kColourGray || k == kColourBitonal;
}

RowProviderInterface* RgbModel::createConverterFrom(const DataModelAttributes& from,
                                                    RowProviderInterface* input) const {
  if (kindOf(from) == kColourRgb) return input;
  return new ConvertToRgb(input);
}

// Gray

RgbGrayModel::RgbGrayModel() : RgbGrayModel(kColourGray, kDataType8Bit, 8) {}

RgbGrayModel::RgbGrayModel(int32_t colourKind, int32_t dataType, int32_t bitsUsed)
    : RgbModel(colourKind, dataType, bitsUsed) {
  // Gray levels start opaque. The table is an array inside the object, so a clone gets its own
  // copy of later setAlpha changes.
  std::fill(alpha_, alpha_ + 256, uint8_t(255));
}

int32_t RgbGrayModel::colourKind() const { return kColourGray; }
int32_t RgbGrayModel::modelType() const { return kModelGray; }
DataModel* RgbGrayModel::clone() const { return new RgbGrayModel(*this); }

// Gray to gray is absent because two models of this class always compare equal and need no
// converter.
bool RgbGrayModel::canConvertTo(const DataModelAttributes& to) const {
  int32_t k = kindOf(to);
  return k == kColourRgb || k == kColourPalette || k == kColourBitonal;
}

// The converter is told only the target's kind, not its palette or alpha values.
RowProviderInterface* RgbGrayModel::createConverterTo(const DataModelAttributes& to,
                                                      RowProviderInterface* input) const {
  return new ConvertGrayTo(input, kindOf(to));
}

bool RgbGrayModel::canConvertFrom(const DataModelAttributes& from) const {
  int32_t k = kindOf(from);
  return k == kColourRgb || k == kColourPalette || k == kColourBitonal;
}

RowProviderInterface* RgbGrayModel::createConverterFrom(const DataModelAttributes&,
                                                        RowProviderInterface* input) const {
  return new ConvertToGray(input);
}

// Bitonal

BitonalModel::BitonalModel() : RgbGrayModel(kColourBitonal, kDataType1Bit, 1) {}

int32_t BitonalModel::colourKind() const { return kColourBitonal; }
int32_t BitonalModel::modelType() const { return kModelBitonal; }
DataModel* BitonalModel::clone() const { return new BitonalModel(*this); }

bool BitonalModel::canConvertTo(const DataModelAttributes& to) const {
  int32_t k = kindOf(to);
  return k == kColourRgb || k == kColourPalette || k == kColourGray;
}

RowProviderInterface* BitonalModel::createConverterTo(const DataModelAttributes& to,
                                                      RowProviderInterface* input) const {
  return new ConvertBitonalTo(input, kindOf(to));
}

// RGB and palette sources are refused here, and neither of them offers bitonal as a target, so
// they need a separate gray step first.
bool BitonalModel::canConvertFrom(const DataModelAttributes& from) const {
  return kindOf(from) == kColourGray;
}

RowProviderInterface* BitonalModel::createConverterFrom(const DataModelAttributes&,
                                                        RowProviderInterface* input) const {
  return new GrayToBitonal(input);
}

// Palette

RgbPalettedModel::RgbPalettedModel(int32_t count) : RgbModel(kColourPalette, kDataType8Bit, 8) {
  std::fill(entries_, entries_ + 256, Rgba(0));
  // A count of 0 or 1 becomes two entries with 2 bits used. A count of 16 keeps 8 bits used,
  // leaving room for setEntries to grow the table to 256, and 300 is cut to 256. Entries start as
  // zero, which is black with alpha 0.
  if (count < 2) {
    count_ = 2;
    setBitsUsed(2);
  } else {
    count_ = std::min(count, 256);
  }
}

RgbPalettedModel::RgbPalettedModel(int32_t count, const Rgba* entries)
    : RgbPalettedModel(8, count, entries) {}

RgbPalettedModel::RgbPalettedModel(int32_t bitsUsed, int32_t count, const Rgba* entries)
    : RgbModel(kColourPalette, kDataType8Bit, 8) {
  std::fill(entries_, entries_ + 256, Rgba(0));
  fill(bitsUsed, count, entries);
}

void RgbPalettedModel::fill(int32_t bitsUsed, int32_t count, const Rgba* entries) {
  // Clamping comes before the shift below, so the entry limit lies between 2 and 256 and the copy
  // cannot overrun entries_. With 4 bits and 20 given colours, 16 are kept.
  bitsUsed = std::clamp(bitsUsed, 1, 8);
  if (count > 1 && entries) {
    count_ = std::min(count, int32_t(1) << bitsUsed);
    std::copy(entries, entries + count_, entries_);
    setBitsUsed(bitsUsed);
    return;
  }
  // Fewer than two entries: the given first one and an opaque mid gray.
  count_ = 2;
  // A null table or a count below 1 leaves entry 0 as black with alpha 0.
  entries_[0] = entries && count > 0 ? entries[0] : Rgba(0);
  entries_[1] = makeRgba(0x80, 0x80, 0x80);
  // The requested width is dropped in this case, so setEntries can then reach index 3 at most.
  setBitsUsed(2);
}

int32_t RgbPalettedModel::colourKind() const { return kColourPalette; }
int32_t RgbPalettedModel::modelType() const { return kModelPalette; }
DataModel* RgbPalettedModel::clone() const { return new RgbPalettedModel(*this); }

// Entries beyond count_ are ignored. Palettes with different colours are unequal, and as no
// palette to palette conversion is offered, a filter refuses to connect them.
bool RgbPalettedModel::equals(const DataModel& other) const {
  const auto* p = dynamic_cast<const RgbPalettedModel*>(&other);
  if (!p || p->bitsUsed() != bitsUsed() || p->count_ != count_) return false;
  for (int32_t i = 0; i < count_; ++i)
    if ((entries_[i] & 0x00FFFFFFu) != (p->entries_[i] & 0x00FFFFFFu)) return false;
  return true;
}

bool RgbPalettedModel::notEquals(const DataModel& other) const { return !equals(other); }

int32_t RgbPalettedModel::numEntries() const { return count_; }

void RgbPalettedModel::setEntries(int32_t first, int32_t count, const Rgba* colours) {
  // Added in 64 bits, since first + count could overflow 32 bits and slip past the bound.
  int64_t end = int64_t(first) + count;
  if (first < 0 || count < 0 || end > (int64_t(1) << bitsUsed()) || (count > 0 && !colours))
    throw new RgbPalettedModelException(0, "Attempt to set invalid palette entries");
  std::copy(colours, colours + count, entries_ + first);
  // The bound is the index width, not the current count, so writing can extend the table. With 2
  // bits used and 2 entries, setting one colour at 3 gives end = 4 and count_ = 4; entry 2 becomes
  // readable with whatever it held, zero if never set.
  count_ = std::max(count_, static_cast<int32_t>(end));
}

void RgbPalettedModel::getEntries(int32_t first, int32_t count, Rgba* colours) const {
  int64_t end = int64_t(first) + count;
  // Checked before copying, so a refused request leaves the caller's array untouched.
  if (first < 0 || count < 0 || end > count_ || (count > 0 && !colours))
    throw new RgbPalettedModelException(0, "Attempt to get invalid palette entries");
  std::copy(entries_ + first, entries_ + end, colours);
}

bool RgbPalettedModel::canConvertTo(const DataModelAttributes& to) const {
  int32_t k = kindOf(to);
  return k == kColourRgb || k == kColourGray;
}

RowProviderInterface* RgbPalettedModel::createConverterTo(const DataModelAttributes& to,
                                                          RowProviderInterface* input) const {
  return new ConvertPaletteTo(input, kindOf(to));
}

// RGB is left out: no converter here reduces full colour to a palette.
bool RgbPalettedModel::canConvertFrom(const DataModelAttributes& from) const {
  int32_t k = kindOf(from);
  return k == kColourBitonal || k == kColourGray;
}

RowProviderInterface* RgbPalettedModel::createConverterFrom(const DataModelAttributes&,
                                                            RowProviderInterface* input) const {
  return new ConvertToPalette(input);
}

}  // namespace Tessa
