#pragma once
// Bounded reading of an image file for codecs: opens only kind-0
// specifiers with a non-empty name and regular files, knows the file's
// size, and never reads past its end.

#include <cstdint>
#include <string>

#include "tessa/session/string_buffer.h"

namespace Tessa {

class ImageFileReader {
 public:
  ImageFileReader() = default;
  explicit ImageFileReader(const FileSpecifier& file) { open(file); }
  ImageFileReader(const ImageFileReader&) = delete;
  ImageFileReader& operator=(const ImageFileReader&) = delete;
  ~ImageFileReader();

  // False for another kind, an empty name, or a file that cannot be
  // opened for reading.
  bool open(const FileSpecifier& file);
  bool isOpen() const { return handle_ >= 0; }
  void close();
  int64_t size() const { return size_; }

  // Reads exactly `count` bytes at `offset`; false when they are not all
  // inside the file (nothing is read then).
  bool readAt(int64_t offset, void* buffer, int64_t count) const;

 private:
  int handle_ = -1;
  int64_t size_ = 0;
};

// Little-endian fields of a byte block.
inline uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace Tessa
