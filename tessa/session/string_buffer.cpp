/*
 * Holds bytes with an encoding tag in an owned heap block, and builds file names on top of that.
 * Copies, fromText and AsciiStringBuffer all end in the three-argument assign, the one place that
 * replaces the block, so the pairing of null data with length 0 is kept there. Comparison comes in
 * two strengths: differs and FileSpecifier::equals look at tag, length and bytes, while textEquals
 * looks only at the text before its terminator.
 */
#include "tessa/session/string_buffer.h"

#include <cstring>
#include <new>

namespace Tessa {

StringBuffer::StringBuffer() = default;

StringBuffer::StringBuffer(int32_t length, const void* bytes, int32_t encoding) {
  assign(length, bytes, encoding);
}

StringBuffer::StringBuffer(const StringBuffer& other) { assign(other); }

StringBuffer& StringBuffer::operator=(const StringBuffer& other) {
  assign(other);
  return *this;
}

StringBuffer::~StringBuffer() { delete[] data_; }

const char* StringBuffer::data() const { return data_; }
int32_t StringBuffer::length() const { return length_; }
int32_t StringBuffer::encoding() const { return encoding_; }

// The new block is filled before the old one is deleted, so bytes may point into this same buffer.
// Null bytes with a positive length give that many zeros. When allocation fails, the old content
// is still dropped.
void StringBuffer::assign(int32_t length, const void* bytes, int32_t encoding) {
  char* fresh = nullptr;
  if (length > 0) {
    fresh = new (std::nothrow) char[static_cast<size_t>(length)];
    if (fresh) {
      if (bytes)
        std::memcpy(fresh, bytes, static_cast<size_t>(length));
      else
        std::memset(fresh, 0, static_cast<size_t>(length));
    }
  }
  delete[] data_;
  data_ = fresh;
  length_ = fresh ? length : 0;
  encoding_ = encoding;
}

void StringBuffer::assign(const StringBuffer& other) {
  if (&other == this) return;
  assign(other.length_, other.data_, other.encoding_);
}

// Not the same as length 0: fromText of an empty string has length 1, its terminator, and still
// counts as empty.
bool StringBuffer::isEmpty() const {
  if (length_ <= 0 || !data_) return true;
  for (int32_t i = 0; i < length_; ++i)
    if (data_[i] != 0) return false;
  return true;
}

std::string StringBuffer::text() const {
  if (!data_ || length_ <= 0) return std::string();
  const void* zero = std::memchr(data_, 0, static_cast<size_t>(length_));
  size_t n = zero ? static_cast<size_t>(static_cast<const char*>(zero) - data_)
                  : static_cast<size_t>(length_);
  return std::string(data_, n);
}

StringBuffer StringBuffer::fromText(const std::string& text, int32_t encoding) {
  // The terminator adds one to the length, so a text of INT32_MAX bytes would overflow it; such a
  // text gives an empty buffer.
  if (text.size() >= static_cast<size_t>(INT32_MAX)) return StringBuffer();
  return StringBuffer(static_cast<int32_t>(text.size() + 1), text.c_str(), encoding);
}

bool differs(const StringBuffer& a, const StringBuffer& b) {
  if (a.encoding() != b.encoding() || a.length() != b.length()) return true;
  // Two buffers without data therefore differ from each other, unlike two empty names in
  // FileSpecifier::equals.
  if (!a.data() || !b.data()) return true;
  return std::memcmp(a.data(), b.data(), static_cast<size_t>(a.length())) != 0;
}

namespace {

bool isNarrow(int32_t e) { return e == StringBuffer::kAscii || e == StringBuffer::kMultiByte; }

std::u16string wideText(const StringBuffer& s) {
  std::u16string out;
  if (!s.data()) return out;
  // A trailing odd byte is ignored: length 5 gives 2 units. Each unit is read with memcpy, so the
  // data need not be aligned.
  int32_t units = s.length() / 2;
  for (int32_t i = 0; i < units; ++i) {
    char16_t c;
    std::memcpy(&c, s.data() + 2 * i, 2);
    if (c == 0) break;
    out.push_back(c);
  }
  return out;
}

}  // namespace

// For example, "ab" tagged kAscii with its terminator equals "ab" tagged kMultiByte without one,
// though differs tells them apart.
bool textEquals(const StringBuffer& a, const StringBuffer& b) {
  if (isNarrow(a.encoding()) && isNarrow(b.encoding())) return a.text() == b.text();
  if (a.encoding() == StringBuffer::kWide && b.encoding() == StringBuffer::kWide)
    return wideText(a) == wideText(b);
  return false;
}

AsciiStringBuffer::AsciiStringBuffer(const char* text) { assign(text); }

void AsciiStringBuffer::assign(const char* text) {
  if (!text) {
    StringBuffer::assign(0, nullptr, kAscii);
    return;
  }
  size_t n = std::strlen(text);
  if (n >= static_cast<size_t>(INT32_MAX)) {
    StringBuffer::assign(0, nullptr, kAscii);
    return;
  }
  StringBuffer::assign(static_cast<int32_t>(n + 1), text, kAscii);
}

FileSpecifier::FileSpecifier() = default;

FileSpecifier::FileSpecifier(const StringBuffer& name, int32_t kind) : name_(name), kind_(kind) {}

FileSpecifier::FileSpecifier(const FileSpecifier& other) : name_(other.name_), kind_(other.kind_) {}

FileSpecifier& FileSpecifier::operator=(const FileSpecifier& other) {
  assign(other);
  return *this;
}

FileSpecifier::~FileSpecifier() = default;

int32_t FileSpecifier::kind() const { return kind_; }
const StringBuffer& FileSpecifier::name() const { return name_; }

void FileSpecifier::assign(const FileSpecifier& other) {
  if (&other == this) return;
  name_.assign(other.name_);
  kind_ = other.kind_;
}

bool FileSpecifier::equals(const FileSpecifier& other) const {
  if (kind_ != other.kind_) return false;
  if (name_.encoding() != other.name_.encoding() || name_.length() != other.name_.length())
    return false;
  // Empty names can have null data, which must not reach memcmp.
  if (name_.length() == 0) return true;
  return std::memcmp(name_.data(), other.name_.data(), static_cast<size_t>(name_.length())) == 0;
}

bool FileSpecifier::notEquals(const FileSpecifier& other) const { return !equals(other); }

void FileSpecifier::set(const StringBuffer& name, int32_t kind) {
  name_.assign(name);
  kind_ = kind;
}

FileSpecifier FileSpecifier::forPath(const std::string& path) {
  return FileSpecifier(StringBuffer::fromText(path), kLocalPath);
}

bool FileSpecifier::isUsableLocalPath() const {
  // The length counts the terminator, so a one-character path has length 2. The text test also
  // refuses a name whose first byte is zero.
  return kind_ == kLocalPath && name_.length() > 1 && !name_.text().empty();
}

}  // namespace Tessa
