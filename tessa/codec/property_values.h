#pragma once

#include "tessa/tessa_export.h"

// The value classes of codec properties. Each adds its accessors after the
// property interface's slots.

#include <cstdint>
#include <vector>

#include "tessa/codec/property.h"

namespace Tessa {

class TESSA_EXPORT FormatCodecIntProperty : public FormatCodecPropertyInterface {
 public:
  FormatCodecIntProperty(int32_t type, const StringBuffer& name, const StringBuffer& description,
                         int32_t minimum, int32_t maximum, int32_t value);
  FormatCodecPropertyInterface* clone() const override;
  virtual int32_t minimum() const;
  virtual int32_t maximum() const;
  virtual int32_t value() const;
  // Refuses (false) a value outside minimum..maximum.
  virtual bool setValue(int32_t value);

 private:
  int32_t minimum_, maximum_, value_;
};

class TESSA_EXPORT FormatCodecDoubleProperty : public FormatCodecPropertyInterface {
 public:
  FormatCodecDoubleProperty(int32_t type, const StringBuffer& name,
                            const StringBuffer& description, double value);
  FormatCodecPropertyInterface* clone() const override;
  virtual double value() const;
  virtual void setValue(double value);

 private:
  double value_;
};

class TESSA_EXPORT FormatCodecStringProperty : public FormatCodecPropertyInterface {
 public:
  FormatCodecStringProperty(int32_t type, const StringBuffer& name,
                            const StringBuffer& description, const StringBuffer& text,
                            int32_t maxLength);
  FormatCodecPropertyInterface* clone() const override;
  virtual const StringBuffer& text() const;
  // Refuses (false) a text longer than the maximum length (0: no limit).
  virtual bool setText(const StringBuffer& text);
  virtual int32_t maxLength() const;

 private:
  StringBuffer text_;
  int32_t maxLength_;
};

class TESSA_EXPORT FormatCodecBooleanProperty : public FormatCodecPropertyInterface {
 public:
  FormatCodecBooleanProperty(int32_t type, const StringBuffer& name,
                             const StringBuffer& description, bool value);
  FormatCodecPropertyInterface* clone() const override;
  virtual bool value() const;
  virtual void setValue(bool value);

 private:
  bool value_;
};

// Horizontal and vertical resolution with a unit.
class TESSA_EXPORT FormatCodecDensity : public FormatCodecPropertyInterface {
 public:
  enum Unit : int32_t { kNoUnit = 0, kPerCentimetre = 1, kPerInch = 2, kPerMetre = 3 };
  FormatCodecDensity(const StringBuffer& name, const StringBuffer& description, double x,
                     double y, int32_t unit);
  FormatCodecPropertyInterface* clone() const override;
  virtual double xResolution() const;
  virtual double yResolution() const;
  virtual int32_t unit() const;
  virtual void setResolution(double x, double y);
  virtual void setUnit(int32_t unit);

 private:
  double x_, y_;
  int32_t unit_;
};

// An integer choice of a typed property (data organization, association,
// sample format: 0 unsigned integer, 1 signed integer, 2 floating point).
class TESSA_EXPORT FormatCodecChoiceProperty : public FormatCodecPropertyInterface {
 public:
  FormatCodecChoiceProperty(int32_t type, const StringBuffer& name,
                            const StringBuffer& description, int32_t value);
  FormatCodecPropertyInterface* clone() const override;
  virtual int32_t value() const;
  virtual void setValue(int32_t value);

 private:
  int32_t value_;
};

class TESSA_EXPORT FormatCodecDataOrganization : public FormatCodecChoiceProperty {
 public:
  FormatCodecDataOrganization(const StringBuffer& name, const StringBuffer& description,
                              int32_t value);
  FormatCodecPropertyInterface* clone() const override;
};

class TESSA_EXPORT FormatCodecAssociation : public FormatCodecChoiceProperty {
 public:
  FormatCodecAssociation(const StringBuffer& name, const StringBuffer& description,
                         int32_t value);
  FormatCodecPropertyInterface* clone() const override;
};

class TESSA_EXPORT FormatCodecSampleFormatProperty : public FormatCodecChoiceProperty {
 public:
  enum Format : int32_t { kUnsignedInteger = 0, kSignedInteger = 1, kFloatingPoint = 2 };
  FormatCodecSampleFormatProperty(const StringBuffer& name, const StringBuffer& description,
                                  int32_t value);
  FormatCodecPropertyInterface* clone() const override;
};

// Transparency: whether the alpha is ignored, and an optional transparent
// colour (RGBA value) or palette index.
class TESSA_EXPORT FormatCodecTransparency : public FormatCodecPropertyInterface {
 public:
  FormatCodecTransparency(const StringBuffer& name, const StringBuffer& description);
  FormatCodecPropertyInterface* clone() const override;
  virtual bool isAlphaIgnored() const;
  virtual void setAlphaIgnored(bool ignored);
  virtual bool hasKeyColor() const;
  virtual uint32_t keyColor() const;
  virtual void setKeyColor(uint32_t colour);
  virtual void clearKeyColor();

 private:
  bool alphaIgnored_ = false;
  bool hasKey_ = false;
  uint32_t key_ = 0;
};

// A background or foreground colour (RGBA value, or a palette index or
// gray level in the low byte, as `modelType` says).
class TESSA_EXPORT FormatCodecColorProperty : public FormatCodecPropertyInterface {
 public:
  FormatCodecColorProperty(const StringBuffer& name, const StringBuffer& description,
                           uint32_t colour, int32_t modelType);
  FormatCodecPropertyInterface* clone() const override;
  virtual uint32_t colour() const;
  virtual int32_t modelType() const;
  virtual void setColour(uint32_t colour, int32_t modelType);

 private:
  uint32_t colour_;
  int32_t modelType_;
};

// A set of sub-properties (value kind 9); all of them apply.
class TESSA_EXPORT FormatCodecInclusivePropertySetInterface : public FormatCodecPropertyInterface {
 public:
  FormatCodecInclusivePropertySetInterface(int32_t type, const StringBuffer& name,
                                           const StringBuffer& description);
  FormatCodecPropertyInterface* clone() const override;
  virtual int32_t numMembers() const;
  virtual const FormatCodecPropertyInterface* member(int32_t index) const;
  virtual void addMember(const FormatCodecPropertyInterface& member);

 protected:
  FormatCodecPropertySetIterator members_;
};

// A set of sub-properties of which one is selected (for example the
// compression levels a writer offers).
class TESSA_EXPORT FormatCodecExclusivePropertySetInterface : public FormatCodecInclusivePropertySetInterface {
 public:
  FormatCodecExclusivePropertySetInterface(int32_t type, const StringBuffer& name,
                                           const StringBuffer& description);
  FormatCodecPropertyInterface* clone() const override;
  // -1 when nothing is selected.
  virtual int32_t selected() const;
  // Refuses (false) an index outside the members.
  virtual bool select(int32_t index);

 private:
  int32_t selected_ = -1;
};

}  // namespace Tessa
