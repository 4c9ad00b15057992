#pragma once

#include "tessa/tessa_export.h"

// Codec properties: the format's metadata, carried both ways between
// codecs and callers, and the owning list that hands them out.

#include <cstdint>

#include "tessa/session/string_buffer.h"

namespace Tessa {

enum PropertyType : int32_t {
  kPropertyNamed = 0,  // format-specific, identified by its name text
  kPropertyCompression = 2,
  kPropertyDensity = 3,
  kPropertyDataOrganization = 4,
  kPropertyAssociation = 5,
  kPropertyTransparency = 6,
  kPropertyCorrelation = 7,
  kPropertyColor = 8,
  kPropertySampleFormat = 14,
};

enum PropertyValueKind : int32_t {
  kValueStructured = 0,  // a typed property with its own accessors
  kValueInteger = 1,
  kValueBoolean = 2,
  kValueDouble = 3,
  kValueString = 4,
  kValueComposite = 9,  // a set of sub-properties
};

class TESSA_EXPORT FormatCodecPropertyInterface {
 public:
  FormatCodecPropertyInterface(int32_t type, int32_t valueKind, const StringBuffer& name,
                               const StringBuffer& description);
  // Every property is copied through clone(); the caller owns the copy.
  virtual FormatCodecPropertyInterface* clone() const = 0;
  virtual ~FormatCodecPropertyInterface();
  virtual int32_t type() const;
  virtual int32_t valueKind() const;
  virtual bool flag1() const;
  virtual bool flag2() const;
  virtual const StringBuffer& description() const;
  virtual const StringBuffer& name() const;
  // Two integers carried and copied (compression and quality properties
  // set them to 3 and 1); -1 by default.
  virtual int32_t integer1() const;
  virtual int32_t integer2() const;
  virtual bool reservedFlag() const;  // false

  void setFlags(bool first, bool second) {
    flag1_ = first;
    flag2_ = second;
  }
  void setIntegers(int32_t first, int32_t second) {
    integer1_ = first;
    integer2_ = second;
  }

 protected:
  FormatCodecPropertyInterface(const FormatCodecPropertyInterface&) = default;
  FormatCodecPropertyInterface& operator=(const FormatCodecPropertyInterface&) = default;

 private:
  int32_t type_;
  int32_t valueKind_;
  bool flag1_ = false;
  bool flag2_ = false;
  StringBuffer name_;
  StringBuffer description_;
  int32_t integer1_ = -1;
  int32_t integer2_ = -1;
};

// An owning, growable list of property copies with a cursor.
class TESSA_EXPORT FormatCodecPropertySetIterator {
 public:
  FormatCodecPropertySetIterator();
  FormatCodecPropertySetIterator(const FormatCodecPropertySetIterator& other);
  FormatCodecPropertySetIterator& operator=(const FormatCodecPropertySetIterator& other);

  virtual ~FormatCodecPropertySetIterator();
  virtual void reset();
  virtual void next();
  virtual bool atEnd() const;
  virtual int32_t count() const;
  // The first property of the type code (still owned by the set), or null.
  virtual FormatCodecPropertyInterface* findByType(int32_t type) const;
  virtual FormatCodecPropertyInterface* current() const;
  virtual void releaseCurrent();

  // Appends a clone; the capacity grows by 10 entries when full.
  void add(const FormatCodecPropertyInterface& property);
  // Takes ownership of an already made property.
  void adopt(FormatCodecPropertyInterface* property);
  // Replaces entry `index` (index <= count) by a clone.
  bool set(int32_t index, const FormatCodecPropertyInterface& property);
  // The entry at `index` (owned by the set), or null.
  FormatCodecPropertyInterface* at(int32_t index) const;
  // The first property whose name text equals `name`, or null.
  FormatCodecPropertyInterface* findByName(const StringBuffer& name) const;
  int32_t capacity() const { return capacity_; }

 private:
  void clear();
  void grow();

  FormatCodecPropertyInterface** items_ = nullptr;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
  int32_t cursor_ = 0;
};

}  // namespace Tessa
