/*
 * Fixes the density property to one unit and takes its name from the codec's texts.
 */
#include "tessa/codecs/bmp/bmp_properties.h"

#include "tessa/codec/codec_texts.h"

using namespace Tessa;

BmpDensityProperty::BmpDensityProperty(double xPerCentimetre, double yPerCentimetre)
    : FormatCodecDensity(nameText(), StringBuffer(), xPerCentimetre, yPerCentimetre, kUnit) {}

FormatCodecPropertyInterface* BmpDensityProperty::clone() const { return new BmpDensityProperty(*this); }

void BmpDensityProperty::setUnit(int32_t unit) {
  if (unit == kUnit) FormatCodecDensity::setUnit(unit);
}

StringBuffer BmpDensityProperty::nameText() {
  StringBuffer name;
  loadCodecText(kBmpDensityNameText, name);
  return name;
}
