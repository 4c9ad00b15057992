#pragma once
// The decoder's bytes from a local file, read in order and never past the
// file's end.

#include <cstdint>

#include "tessa/codec/file_reader.h"
#include "tessa/codecs/png/png_library.h"

namespace Tessa {

class PngFileSource : public PngLibrary::ByteSource {
 public:
  // False for another kind, an empty name or a file that cannot be read.
  bool open(const FileSpecifier& file) { return reader_.open(file); }
  const ImageFileReader& reader() const { return reader_; }
  void skip(int64_t count) { position_ += count; }

  bool read(uint8_t* data, size_t count) override {
    if (count > static_cast<size_t>(INT64_MAX - position_)) return false;
    if (!reader_.readAt(position_, data, static_cast<int64_t>(count))) return false;
    position_ += static_cast<int64_t>(count);
    return true;
  }

 private:
  ImageFileReader reader_;
  int64_t position_ = 0;
};

}  // namespace Tessa
