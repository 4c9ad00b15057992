/*
 * Implements the concrete properties: single values, typed choices, density, transparency, colour,
 * and sets of sub-properties. Each constructor passes a type code and a value kind to the base,
 * which is how a reader holding only a base pointer learns which accessors apply. clone() copies
 * the full concrete object, and the property list relies on it whenever it stores or copies an
 * entry. Setters that can refuse a value return bool and leave the old one untouched; the others
 * store what they get. The composite classes keep their members in such a list, so copying a set
 * copies its members too.
 */
#include "tessa/codec/property_values.h"

namespace Tessa {

FormatCodecIntProperty::FormatCodecIntProperty(int32_t type, const StringBuffer& name,
                                               const StringBuffer& description, int32_t minimum,
                                               int32_t maximum, int32_t value)
    : FormatCodecPropertyInterface(type, kValueInteger, name, description),
      minimum_(minimum),
      maximum_(maximum),
      value_(value) {}
// The base copy constructor is protected, so code that holds a base reference copies through this
// override, which keeps the limits and the value together.
FormatCodecPropertyInterface* FormatCodecIntProperty::clone() const {
  return new FormatCodecIntProperty(*this);
}
int32_t FormatCodecIntProperty::minimum() const { return minimum_; }
int32_t FormatCodecIntProperty::maximum() const { return maximum_; }
int32_t FormatCodecIntProperty::value() const { return value_; }
// Both limits are inclusive: with a range of 0 to 9, setValue(9) is stored, while setValue(10)
// returns false and the old value stays.
bool FormatCodecIntProperty::setValue(int32_t value) {
  if (value < minimum_ || value > maximum_) return false;
  value_ = value;
  return true;
}

FormatCodecDoubleProperty::FormatCodecDoubleProperty(int32_t type, const StringBuffer& name,
                                                     const StringBuffer& description, double value)
    : FormatCodecPropertyInterface(type, kValueDouble, name, description), value_(value) {}
FormatCodecPropertyInterface* FormatCodecDoubleProperty::clone() const {
  return new FormatCodecDoubleProperty(*this);
}
double FormatCodecDoubleProperty::value() const { return value_; }
// Unlike the integer property, this one has no range, so there is no refusal to report.
void FormatCodecDoubleProperty::setValue(double value) { value_ = value; }

FormatCodecStringProperty::FormatCodecStringProperty(int32_t type, const StringBuffer& name,
                                                     const StringBuffer& description,
                                                     const StringBuffer& text, int32_t maxLength)
    : FormatCodecPropertyInterface(type, kValueString, name, description),
      text_(text),
      maxLength_(maxLength) {}
FormatCodecPropertyInterface* FormatCodecStringProperty::clone() const {
  return new FormatCodecStringProperty(*this);
}
const StringBuffer& FormatCodecStringProperty::text() const { return text_; }
bool FormatCodecStringProperty::setText(const StringBuffer& text) {
  // A limit of zero or below switches the test off. With a limit of 5, a text of size 5 passes and
  // one of size 6 is refused; the size is widened to 64 bits so that it is compared as a signed
  // number.
  if (maxLength_ > 0 && static_cast<int64_t>(text.text().size()) > maxLength_) return false;
  text_ = text;
  return true;
}
int32_t FormatCodecStringProperty::maxLength() const { return maxLength_; }

FormatCodecBooleanProperty::FormatCodecBooleanProperty(int32_t type, const StringBuffer& name,
                                                       const StringBuffer& description, bool value)
    : FormatCodecPropertyInterface(type, kValueBoolean, name, description), value_(value) {}
FormatCodecPropertyInterface* FormatCodecBooleanProperty::clone() const {
  return new FormatCodecBooleanProperty(*this);
}
bool FormatCodecBooleanProperty::value() const { return value_; }
void FormatCodecBooleanProperty::setValue(bool value) { value_ = value; }

FormatCodecDensity::FormatCodecDensity(const StringBuffer& name, const StringBuffer& description,
                                       double x, double y, int32_t unit)
    : FormatCodecPropertyInterface(kPropertyDensity, kValueStructured, name, description),
      x_(x),
      y_(y),
      unit_(unit) {}
FormatCodecPropertyInterface* FormatCodecDensity::clone() const { return new FormatCodecDensity(*this); }
double FormatCodecDensity::xResolution() const { return x_; }
double FormatCodecDensity::yResolution() const { return y_; }
int32_t FormatCodecDensity::unit() const { return unit_; }
void FormatCodecDensity::setResolution(double x, double y) {
  x_ = x;
  y_ = y;
}
// Changes the unit alone and converts nothing: 300 per inch becomes 300 per centimetre. To keep
// the same density, the caller must also pass converted numbers to setResolution(), here about
// 118.11.
void FormatCodecDensity::setUnit(int32_t unit) { unit_ = unit; }

// Reports kValueInteger just as FormatCodecIntProperty does, yet the two classes are unrelated and
// this one has no limits. A reader must therefore look at type() as well as valueKind() before
// casting.
FormatCodecChoiceProperty::FormatCodecChoiceProperty(int32_t type, const StringBuffer& name,
                                                     const StringBuffer& description, int32_t value)
    : FormatCodecPropertyInterface(type, kValueInteger, name, description), value_(value) {}
FormatCodecPropertyInterface* FormatCodecChoiceProperty::clone() const {
  return new FormatCodecChoiceProperty(*this);
}
int32_t FormatCodecChoiceProperty::value() const { return value_; }
void FormatCodecChoiceProperty::setValue(int32_t value) { value_ = value; }

// The type code is fixed here, so findByType(kPropertyDataOrganization) can find the property
// whatever its name text is.
FormatCodecDataOrganization::FormatCodecDataOrganization(const StringBuffer& name,
                                                         const StringBuffer& description,
                                                         int32_t value)
    : FormatCodecChoiceProperty(kPropertyDataOrganization, name, description, value) {}
// Without this override the inherited clone() would build a plain FormatCodecChoiceProperty, and
// the concrete type would be lost as soon as a list stored the property. The sibling choice
// classes override it for the same reason.
FormatCodecPropertyInterface* FormatCodecDataOrganization::clone() const {
  return new FormatCodecDataOrganization(*this);
}

FormatCodecAssociation::FormatCodecAssociation(const StringBuffer& name,
                                               const StringBuffer& description, int32_t value)
    : FormatCodecChoiceProperty(kPropertyAssociation, name, description, value) {}
FormatCodecPropertyInterface* FormatCodecAssociation::clone() const {
  return new FormatCodecAssociation(*this);
}

FormatCodecSampleFormatProperty::FormatCodecSampleFormatProperty(const StringBuffer& name,
                                                                 const StringBuffer& description,
                                                                 int32_t value)
    : FormatCodecChoiceProperty(kPropertySampleFormat, name, description, value) {}
FormatCodecPropertyInterface* FormatCodecSampleFormatProperty::clone() const {
  return new FormatCodecSampleFormatProperty(*this);
}

// Starts with alpha in use and no key colour, both from the field initialisers.
FormatCodecTransparency::FormatCodecTransparency(const StringBuffer& name,
                                                 const StringBuffer& description)
    : FormatCodecPropertyInterface(kPropertyTransparency, kValueStructured, name, description) {}
FormatCodecPropertyInterface* FormatCodecTransparency::clone() const {
  return new FormatCodecTransparency(*this);
}
bool FormatCodecTransparency::isAlphaIgnored() const { return alphaIgnored_; }
void FormatCodecTransparency::setAlphaIgnored(bool ignored) { alphaIgnored_ = ignored; }
bool FormatCodecTransparency::hasKeyColor() const { return hasKey_; }
uint32_t FormatCodecTransparency::keyColor() const { return key_; }
// Zero is a valid key, so presence is kept in hasKey_ and not read from the value. After
// setKeyColor(0) and after clearKeyColor() alike, keyColor() returns 0; only hasKeyColor() tells
// the two apart.
void FormatCodecTransparency::setKeyColor(uint32_t colour) {
  key_ = colour;
  hasKey_ = true;
}
void FormatCodecTransparency::clearKeyColor() {
  key_ = 0;
  hasKey_ = false;
}

FormatCodecColorProperty::FormatCodecColorProperty(const StringBuffer& name,
                                                   const StringBuffer& description,
                                                   uint32_t colour, int32_t modelType)
    : FormatCodecPropertyInterface(kPropertyColor, kValueStructured, name, description),
      colour_(colour),
      modelType_(modelType) {}
FormatCodecPropertyInterface* FormatCodecColorProperty::clone() const {
  return new FormatCodecColorProperty(*this);
}
uint32_t FormatCodecColorProperty::colour() const { return colour_; }
int32_t FormatCodecColorProperty::modelType() const { return modelType_; }
// Colour and model type change together because the model type decides how the colour number is
// read, for example as RGBA or as a palette index.
void FormatCodecColorProperty::setColour(uint32_t colour, int32_t modelType) {
  colour_ = colour;
  modelType_ = modelType;
}

FormatCodecInclusivePropertySetInterface::FormatCodecInclusivePropertySetInterface(
    int32_t type, const StringBuffer& name, const StringBuffer& description)
    : FormatCodecPropertyInterface(type, kValueComposite, name, description) {}
// The implicit copy constructor copies members_ through the list's own copy constructor, which
// clones each member. The result is a deep copy, and a set nested inside a set is cloned the same
// way.
FormatCodecPropertyInterface* FormatCodecInclusivePropertySetInterface::clone() const {
  return new FormatCodecInclusivePropertySetInterface(*this);
}
int32_t FormatCodecInclusivePropertySetInterface::numMembers() const { return members_.count(); }
// Gives null for an index outside the members. The set keeps ownership, and the pointer survives
// later addMember() calls because growth moves only the pointer array.
const FormatCodecPropertyInterface* FormatCodecInclusivePropertySetInterface::member(
    int32_t index) const {
  return members_.at(index);
}
// Stores a clone, so later changes to `m` do not reach the set.
void FormatCodecInclusivePropertySetInterface::addMember(const FormatCodecPropertyInterface& m) {
  members_.add(m);
}

FormatCodecExclusivePropertySetInterface::FormatCodecExclusivePropertySetInterface(
    int32_t type, const StringBuffer& name, const StringBuffer& description)
    : FormatCodecInclusivePropertySetInterface(type, name, description) {}
// Copies selected_ along with the members, whose order is preserved, so the index names the
// matching member in the copy.
FormatCodecPropertyInterface* FormatCodecExclusivePropertySetInterface::clone() const {
  return new FormatCodecExclusivePropertySetInterface(*this);
}
int32_t FormatCodecExclusivePropertySetInterface::selected() const { return selected_; }
// With three members, 0 to 2 are accepted while -1 and 3 are refused, so a selection can be moved
// but not undone here. An empty set refuses every index, which means members must be added before
// one is selected. addMember() appends, so an index chosen earlier still names the same member.
bool FormatCodecExclusivePropertySetInterface::select(int32_t index) {
  if (index < 0 || index >= numMembers()) return false;
  selected_ = index;
  return true;
}

}  // namespace Tessa
