#pragma once
// The PCX codec's properties: its density (whole dots per inch, as the
// header stores it) and its property set.

#include "tessa/codec/property.h"
#include "tessa/codec/property_values.h"

// Text id of the density property's name.
inline constexpr int32_t kPcxDensityNameText = 8103;

class PcxDensityProperty : public Tessa::FormatCodecDensity {
 public:
  // Unit code of the density: dots per inch.
  static constexpr int32_t kUnit = 2;

  PcxDensityProperty(uint16_t xDpi, uint16_t yDpi);
  Tessa::FormatCodecPropertyInterface* clone() const override;
  // Only whole values of 0 to 65535 are taken; others are ignored.
  void setResolution(double x, double y) override;
  // Other units are ignored.
  void setUnit(int32_t unit) override;

  uint16_t xDpi() const { return static_cast<uint16_t>(xResolution()); }
  uint16_t yDpi() const { return static_cast<uint16_t>(yResolution()); }

  static Tessa::StringBuffer nameText();
};

class PcxPropertySetIterator : public Tessa::FormatCodecPropertySetIterator {};
