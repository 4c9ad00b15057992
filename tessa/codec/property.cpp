/*
 * Holds the part that properties share and the list that owns them. add() clones a property and
 * hands the clone to adopt(), which grows the pointer array when it is full. Readers walk with the
 * cursor (reset(), then current() and next() until atEnd()), or look up by index, type or name.
 * Returned pointers still belong to the list and die with clear(), which the destructor and
 * assignment both use.
 */
#include "tessa/codec/property.h"

namespace Tessa {

FormatCodecPropertyInterface::FormatCodecPropertyInterface(int32_t type, int32_t valueKind,
                                                           const StringBuffer& name,
                                                           const StringBuffer& description)
    : type_(type), valueKind_(valueKind), name_(name), description_(description) {}

FormatCodecPropertyInterface::~FormatCodecPropertyInterface() = default;
int32_t FormatCodecPropertyInterface::type() const { return type_; }
int32_t FormatCodecPropertyInterface::valueKind() const { return valueKind_; }
bool FormatCodecPropertyInterface::flag1() const { return flag1_; }
bool FormatCodecPropertyInterface::flag2() const { return flag2_; }
const StringBuffer& FormatCodecPropertyInterface::description() const { return description_; }
const StringBuffer& FormatCodecPropertyInterface::name() const { return name_; }
int32_t FormatCodecPropertyInterface::integer1() const { return integer1_; }
int32_t FormatCodecPropertyInterface::integer2() const { return integer2_; }
bool FormatCodecPropertyInterface::reservedFlag() const { return false; }

FormatCodecPropertySetIterator::FormatCodecPropertySetIterator() = default;

// Assignment can run on the new object because the field initialisers already make it an empty
// list, so clear() finds nothing to delete.
FormatCodecPropertySetIterator::FormatCodecPropertySetIterator(
    const FormatCodecPropertySetIterator& other) {
  *this = other;
}

FormatCodecPropertySetIterator& FormatCodecPropertySetIterator::operator=(
    const FormatCodecPropertySetIterator& other) {
  // Without this test, clear() would delete the very entries about to be cloned.
  if (&other == this) return *this;
  clear();
  for (int32_t i = 0; i < other.count_; ++i) add(*other.items_[i]);
  cursor_ = 0;
  return *this;
}

FormatCodecPropertySetIterator::~FormatCodecPropertySetIterator() { clear(); }

void FormatCodecPropertySetIterator::clear() {
  for (int32_t i = 0; i < count_; ++i) delete items_[i];
  delete[] items_;
  items_ = nullptr;
  count_ = capacity_ = cursor_ = 0;
}

// Capacity runs 0, 10, 20, so 25 entries need three calls. Only the pointer array moves;
// properties handed out earlier keep their addresses.
void FormatCodecPropertySetIterator::grow() {
  int32_t grown = capacity_ + 10;
  auto** fresh = new FormatCodecPropertyInterface*[static_cast<size_t>(grown)]();
  for (int32_t i = 0; i < count_; ++i) fresh[i] = items_[i];
  delete[] items_;
  items_ = fresh;
  capacity_ = grown;
}

void FormatCodecPropertySetIterator::reset() { cursor_ = 0; }
// The cursor stops at count_, so an entry appended after the end was reached becomes the current
// one.
void FormatCodecPropertySetIterator::next() {
  if (cursor_ < count_) ++cursor_;
}
bool FormatCodecPropertySetIterator::atEnd() const { return cursor_ >= count_; }
int32_t FormatCodecPropertySetIterator::count() const { return count_; }

// Format-specific properties share type 0, so findByType(0) yields just the first of them;
// findByName() tells them apart.
FormatCodecPropertyInterface* FormatCodecPropertySetIterator::findByType(int32_t type) const {
  for (int32_t i = 0; i < count_; ++i)
    if (items_[i]->type() == type) return items_[i];
  return nullptr;
}

FormatCodecPropertyInterface* FormatCodecPropertySetIterator::findByName(
    const StringBuffer& name) const {
  for (int32_t i = 0; i < count_; ++i)
    if (textEquals(items_[i]->name(), name)) return items_[i];
  return nullptr;
}

FormatCodecPropertyInterface* FormatCodecPropertySetIterator::current() const {
  return cursor_ < count_ ? items_[cursor_] : nullptr;
}

// Nothing to release, as the list keeps owning what current() returned.
void FormatCodecPropertySetIterator::releaseCurrent() {}

void FormatCodecPropertySetIterator::add(const FormatCodecPropertyInterface& property) {
  adopt(property.clone());
}

void FormatCodecPropertySetIterator::adopt(FormatCodecPropertyInterface* property) {
  if (!property) return;
  if (count_ == capacity_) {
    try {
      grow();
    } catch (...) {
      // Ownership passed with the call, so a failed growth must free the property here or it would
      // leak.
      delete property;
      throw;
    }
  }
  items_[count_++] = property;
}

bool FormatCodecPropertySetIterator::set(int32_t index, const FormatCodecPropertyInterface& property) {
  if (index < 0 || index > count_) return false;
  if (index == count_) {
    add(property);
    return true;
  }
  // Cloning comes before the delete, so `property` may be the very entry being replaced, and a
  // clone that throws leaves the old entry in place.
  FormatCodecPropertyInterface* copy = property.clone();
  delete items_[index];
  items_[index] = copy;
  return true;
}

FormatCodecPropertyInterface* FormatCodecPropertySetIterator::at(int32_t index) const {
  return index >= 0 && index < count_ ? items_[index] : nullptr;
}

}  // namespace Tessa
