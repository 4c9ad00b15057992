#pragma once

#include "tessa/tessa_export.h"

// Data models: how the pixels of a row are laid out and what they mean.
//
// Bitonal convention (one for the whole library): a bitonal pixel of 1 is
// dark (black) and 0 is light (white), as fax and document formats store
// it and as every reader delivers it. Converters map bit 1 to black and
// bit 0 to white, and gray levels below 128 to bit 1. The bitonal model's
// alpha entries are indexed by bit value (entry 0 is the alpha of white
// pixels, entry 1 that of black ones).

#include <cstdint>

#include "tessa/model/color_value.h"
#include "tessa/model/data_type.h"

namespace Tessa {

class RowProviderInterface;

// The colours of bitonal bit values 0 and 1, for anything that lays
// bitonal rows out with a colour table (a bitmap's entries 0 and 1).
inline constexpr Rgba kBitonalColours[2] = {makeRgba(255, 255, 255), makeRgba(0, 0, 0)};

class TESSA_EXPORT DataModelAttributes {
 public:
  virtual int32_t dataType() const = 0;
  virtual int32_t bitsUsed() const = 0;
  virtual int32_t colourKind() const = 0;
  virtual int32_t modelType() const = 0;
  virtual int32_t sampleKind() const = 0;
  virtual ~DataModelAttributes();
};

class TESSA_EXPORT DataModel : public DataModelAttributes {
 public:
  // Plain models (sample data without colour meaning). A C++ class cannot
  // hold two constructors of three integers, so the one with a colour kind
  // and bits used = bits per pixel is a named function.
  static DataModel withColourKind(int32_t colourKind, int32_t sampleKind, int32_t dataType);
  DataModel(int32_t sampleKind, int32_t dataType, int32_t bitsUsed);
  DataModel(int32_t colourKind, int32_t sampleKind, int32_t dataType, int32_t bitsUsed);

  int32_t dataType() const override;
  int32_t bitsUsed() const override;
  int32_t colourKind() const override;
  int32_t modelType() const override;
  int32_t sampleKind() const override;
  ~DataModel() override;
  // A new model equal to this one; the caller owns it.
  virtual DataModel* clone() const;
  // Tiles of 64 x 2^class pixels square; the default class of the type.
  virtual int32_t tileSizeClass() const;
  virtual bool isTileSizeClassAllowed(int32_t sizeClass) const;
  virtual bool isDataType(int32_t type) const;
  virtual bool equals(const DataModel& other) const;
  virtual bool notEquals(const DataModel& other) const;

  int32_t bitsPerPixel() const { return bitsPerPixel_; }
  // The aligned row size for `width` pixels of this model (raises for a
  // width below 1 or a row that does not fit).
  int32_t rowBytes(int64_t width) const { return rowBytesOrThrow(width, dataType_); }

 protected:
  DataModel(const DataModel&) = default;
  DataModel& operator=(const DataModel&) = default;
  void setBitsUsed(int32_t bits) { bitsUsed_ = bits; }

 private:
  int32_t colourKind_;
  int32_t dataType_;
  int32_t sampleKind_;
  int32_t bitsPerPixel_;
  int32_t bitsUsed_;
  int32_t tileSizeClass_;
};

// Conversions between colour models. The "create" operations take
// ownership of `input` and answer a new converter reading from it, or
// `input` itself when no conversion is needed.
class TESSA_EXPORT ColorModelInterface {
 public:
  virtual ~ColorModelInterface();
  virtual bool canConvertTo(const DataModelAttributes& toModel) const = 0;
  virtual RowProviderInterface* createConverterTo(const DataModelAttributes& toModel,
                                                  RowProviderInterface* input) const = 0;
  virtual bool canConvertFrom(const DataModelAttributes& fromModel) const = 0;
  virtual RowProviderInterface* createConverterFrom(const DataModelAttributes& fromModel,
                                                    RowProviderInterface* input) const = 0;
};

// 32-bit pixels, bytes red, green, blue, alpha. Bits used 24: the alpha
// bytes carry nothing; 32: they do.
class TESSA_EXPORT RgbModel : public DataModel, public ColorModelInterface {
 public:
  explicit RgbModel(int32_t bitsUsed = 32);
  int32_t colourKind() const override;
  int32_t modelType() const override;
  DataModel* clone() const override;

  bool canConvertTo(const DataModelAttributes& toModel) const override;
  RowProviderInterface* createConverterTo(const DataModelAttributes& toModel,
                                          RowProviderInterface* input) const override;
  bool canConvertFrom(const DataModelAttributes& fromModel) const override;
  RowProviderInterface* createConverterFrom(const DataModelAttributes& fromModel,
                                            RowProviderInterface* input) const override;

 protected:
  RgbModel(int32_t colourKind, int32_t dataType, int32_t bitsUsed);
};

// One byte per pixel, 0 black to 255 white, with an alpha per gray level.
class TESSA_EXPORT RgbGrayModel : public RgbModel {
 public:
  RgbGrayModel();
  int32_t colourKind() const override;
  int32_t modelType() const override;
  DataModel* clone() const override;

  bool canConvertTo(const DataModelAttributes& toModel) const override;
  RowProviderInterface* createConverterTo(const DataModelAttributes& toModel,
                                          RowProviderInterface* input) const override;
  bool canConvertFrom(const DataModelAttributes& fromModel) const override;
  RowProviderInterface* createConverterFrom(const DataModelAttributes& fromModel,
                                            RowProviderInterface* input) const override;

  uint8_t alpha(int32_t level) const { return alpha_[level & 0xFF]; }
  void setAlpha(int32_t level, uint8_t value) { alpha_[level & 0xFF] = value; }

 protected:
  RgbGrayModel(int32_t colourKind, int32_t dataType, int32_t bitsUsed);

 private:
  uint8_t alpha_[256];
};

// One bit per pixel, most significant bit first; 1 is black (see the
// convention above). alpha(0) and alpha(1) are the alphas of bit values 0
// and 1.
class TESSA_EXPORT BitonalModel : public RgbGrayModel {
 public:
  BitonalModel();
  int32_t colourKind() const override;
  int32_t modelType() const override;
  DataModel* clone() const override;

  bool canConvertTo(const DataModelAttributes& toModel) const override;
  RowProviderInterface* createConverterTo(const DataModelAttributes& toModel,
                                          RowProviderInterface* input) const override;
  bool canConvertFrom(const DataModelAttributes& fromModel) const override;
  RowProviderInterface* createConverterFrom(const DataModelAttributes& fromModel,
                                            RowProviderInterface* input) const override;
};

// One index byte per pixel into up to 256 RGBA entries. Bits used is the
// index width (1 to 8).
class TESSA_EXPORT RgbPalettedModel : public RgbModel {
 public:
  explicit RgbPalettedModel(int32_t count);
  RgbPalettedModel(int32_t count, const Rgba* entries);
  RgbPalettedModel(int32_t bitsUsed, int32_t count, const Rgba* entries);

  int32_t colourKind() const override;
  int32_t modelType() const override;
  DataModel* clone() const override;
  // Same bits used and count, entries equal in red, green and blue (alpha
  // is not compared).
  bool equals(const DataModel& other) const override;
  bool notEquals(const DataModel& other) const override;
  virtual int32_t numEntries() const;
  // Raises RgbPalettedModelException code 0 when first + count passes
  // 2^bits used, or a bound is negative.
  virtual void setEntries(int32_t first, int32_t count, const Rgba* colours);
  // Raises RgbPalettedModelException code 0 when first + count passes the
  // entry count, or a bound is negative.
  virtual void getEntries(int32_t first, int32_t count, Rgba* colours) const;

  bool canConvertTo(const DataModelAttributes& toModel) const override;
  RowProviderInterface* createConverterTo(const DataModelAttributes& toModel,
                                          RowProviderInterface* input) const override;
  bool canConvertFrom(const DataModelAttributes& fromModel) const override;
  RowProviderInterface* createConverterFrom(const DataModelAttributes& fromModel,
                                            RowProviderInterface* input) const override;

  // Entry i, or opaque black for an index past the entries: damaged files
  // carry such indexes.
  Rgba entry(int32_t i) const { return (i >= 0 && i < count_) ? entries_[i] : makeRgba(0, 0, 0); }

 private:
  void fill(int32_t bitsUsed, int32_t count, const Rgba* entries);

  Rgba entries_[256];
  int32_t count_ = 0;
};

// Views a model as a colour model, or null for a plain model.
TESSA_EXPORT const ColorModelInterface* colorModelOf(const DataModelAttributes& model);

}  // namespace Tessa
