#pragma once
// The one place that talks to giflib. giflib decodes the LZW data of the
// first image; it is shown the header, the screen descriptor and global
// table, then the file from the image separator on, so that the blocks
// before the image (which our own scan has walked) never reach it. giflib
// reports failures by return codes; they end here as a false answer.

#include <cstdint>

#include "tessa/codec/file_reader.h"
#include "tessa/codecs/gif/gif_scan.h"

struct GifFileType;

namespace TessaCodecs {

class GiflibImageReader {
 public:
  GiflibImageReader() = default;
  GiflibImageReader(const GiflibImageReader&) = delete;
  GiflibImageReader& operator=(const GiflibImageReader&) = delete;
  ~GiflibImageReader();

  // Opens giflib on the file up to the first image's pixel data; false
  // when giflib refuses the file or the image's code size.
  bool open(const Tessa::ImageFileReader& file, const GifImageInfo& info);
  // Decodes the next line in stream order into `line` (`width` bytes).
  // Pixels giflib could not decode are left as they were; false once the
  // data is damaged or ends early.
  bool readLine(uint8_t* line, int32_t width);
  void close();

  // The byte source giflib reads through; public for the read callback.
  struct Source {
    const Tessa::ImageFileReader* file = nullptr;
    int64_t headerBytes = 0;  // served from offset 0
    int64_t imageAt = 0;      // then the file from here
    int64_t position = 0;     // in the bytes giflib sees
    int read(uint8_t* buffer, int count);
  };

 private:
  Source source_;
  GifFileType* gif_ = nullptr;
};

}  // namespace TessaCodecs
