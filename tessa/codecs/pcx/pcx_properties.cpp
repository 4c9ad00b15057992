/*
 * Gives the density property its rules: a value or unit that the header cannot store leaves the
 * density as it was.
 */
#include "tessa/codecs/pcx/pcx_properties.h"

#include <cmath>

#include "tessa/codec/codec_texts.h"

using namespace Tessa;

namespace {
// NaN fails the range test.
bool isWholeDpi(double v) { return v >= 0 && v <= 65535 && std::floor(v) == v; }
}  // namespace

PcxDensityProperty::PcxDensityProperty(uint16_t xDpi, uint16_t yDpi)
    : FormatCodecDensity(nameText(), StringBuffer(), xDpi, yDpi, kUnit) {}

FormatCodecPropertyInterface* PcxDensityProperty::clone() const { return new PcxDensityProperty(*this); }

void PcxDensityProperty::setResolution(double x, double y) {
  // Both values must pass, or neither is set: 72 by 72.5 changes nothing.
  if (isWholeDpi(x) && isWholeDpi(y)) FormatCodecDensity::setResolution(x, y);
}

void PcxDensityProperty::setUnit(int32_t unit) {
  if (unit == kUnit) FormatCodecDensity::setUnit(unit);
}

StringBuffer PcxDensityProperty::nameText() {
  StringBuffer name;
  loadCodecText(kPcxDensityNameText, name);
  return name;
}
