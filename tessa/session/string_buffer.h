#pragma once

#include "tessa/tessa_export.h"

// The imaging library's byte string with an encoding tag, and its file name.

#include <cstdint>
#include <string>

namespace Tessa {

class TESSA_EXPORT StringBuffer {
 public:
  enum Encoding : int32_t { kAscii = 0, kWide = 2, kMultiByte = 4 };

  StringBuffer();
  // Copies `length` bytes; a negative length or failed allocation leaves
  // the buffer empty (length 0, no data). Nothing is thrown.
  StringBuffer(int32_t length, const void* bytes, int32_t encoding);
  StringBuffer(const StringBuffer& other);
  StringBuffer& operator=(const StringBuffer& other);

  virtual ~StringBuffer();
  virtual const char* data() const;
  virtual int32_t length() const;
  virtual int32_t encoding() const;
  virtual void assign(int32_t length, const void* bytes, int32_t encoding);
  virtual void assign(const StringBuffer& other);
  // True when length <= 0 or every byte is zero.
  virtual bool isEmpty() const;

  // The held text up to its first zero (or the whole buffer when it has
  // none), for narrow encodings.
  std::string text() const;

  // A multibyte buffer holding `text` and its terminating zero.
  static StringBuffer fromText(const std::string& text, int32_t encoding = kMultiByte);

 private:
  int32_t length_ = 0;
  char* data_ = nullptr;
  int32_t encoding_ = kAscii;
};

// Strict inequality: encodings or lengths differ, either has no data, or
// any byte differs.
TESSA_EXPORT bool differs(const StringBuffer& a, const StringBuffer& b);

// Text equality as codecs use it to match property names: narrow texts
// (encodings 0 and 4) compare as zero-terminated byte strings, wide texts
// (2) as zero-terminated 16-bit strings; other pairings are unequal. The
// comparison never reads past either buffer.
TESSA_EXPORT bool textEquals(const StringBuffer& a, const StringBuffer& b);

class TESSA_EXPORT AsciiStringBuffer : public StringBuffer {
 public:
  explicit AsciiStringBuffer(const char* text);
  using StringBuffer::assign;
  virtual void assign(const char* text);
};

class TESSA_EXPORT FileSpecifier {
 public:
  // Kind 0: the name is a path in the local file system. Codecs refuse
  // every other kind.
  enum Kind : int32_t { kLocalPath = 0, kUnspecified = 1 };

  FileSpecifier();  // empty name, kind 1
  FileSpecifier(const StringBuffer& name, int32_t kind);
  FileSpecifier(const FileSpecifier& other);
  FileSpecifier& operator=(const FileSpecifier& other);

  virtual ~FileSpecifier();
  virtual int32_t kind() const;
  virtual const StringBuffer& name() const;
  virtual void assign(const FileSpecifier& other);
  virtual bool equals(const FileSpecifier& other) const;
  virtual bool notEquals(const FileSpecifier& other) const;
  virtual void set(const StringBuffer& name, int32_t kind);

  // A local-path specifier for `path`.
  static FileSpecifier forPath(const std::string& path);
  // True for a kind-0 specifier with a non-empty name: the common guard
  // every codec applies before touching the file system.
  bool isUsableLocalPath() const;
  // The path text (meaningful for kind 0).
  std::string path() const { return name_.text(); }

 private:
  StringBuffer name_;
  int32_t kind_ = kUnspecified;
};

}  // namespace Tessa
