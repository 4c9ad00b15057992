#pragma once
// The BMP codec's properties: its density (pixels per centimetre, the
// only unit it takes) and its property set.

#include "tessa/codec/property.h"
#include "tessa/codec/property_values.h"

// Text id of the density property's name.
inline constexpr int32_t kBmpDensityNameText = 106;

class BmpDensityProperty : public Tessa::FormatCodecDensity {
 public:
  // Unit code of the density: pixels per centimetre.
  static constexpr int32_t kUnit = 1;

  BmpDensityProperty(double xPerCentimetre, double yPerCentimetre);
  Tessa::FormatCodecPropertyInterface* clone() const override;
  // Other units are ignored.
  void setUnit(int32_t unit) override;

  static Tessa::StringBuffer nameText();
};

class BmpPropertySetIterator : public Tessa::FormatCodecPropertySetIterator {};
