#pragma once
// Writing a new image file for codecs: the file is created exclusively
// (an existing name, even a dangling link, is refused), written at
// explicit offsets, and removed again unless the codec keeps it.

#include <cstdint>
#include <string>

#include "tessa/session/string_buffer.h"

namespace Tessa {

class ImageFileWriter {
 public:
  ImageFileWriter() = default;
  ImageFileWriter(const ImageFileWriter&) = delete;
  ImageFileWriter& operator=(const ImageFileWriter&) = delete;
  // Closes the file and removes it unless keep() was called.
  ~ImageFileWriter();

  // False for another kind, an empty name, or a path that exists.
  bool create(const FileSpecifier& file);
  bool isOpen() const { return handle_ >= 0; }
  // Writes all `count` bytes at `offset`; false on any failure.
  bool writeAt(int64_t offset, const void* data, int64_t count);
  // Closes the file and leaves it in place.
  void keep();
  // Closes the file and removes it.
  void discard();

 private:
  int handle_ = -1;
  std::string path_;
};

// Whether a new file can be made at the path: creates it exclusively and
// removes it again. An existing file answers false.
bool canCreateImageFile(const FileSpecifier& file);

}  // namespace Tessa
