#pragma once
// Finds the first image of a GIF file: walks the blocks after the screen
// descriptor (extensions skipped by their sub-block lengths, stray bytes
// passed over) up to the first image separator, and reads that image's
// size, flags and colour table. The walk always moves forward and stops at
// the trailer or the end of the file.

#include <cstdint>

#include "tessa/codec/file_reader.h"

namespace TessaCodecs {

constexpr int64_t kGifHeaderBytes = 13;  // signature, version, screen descriptor

struct GifImageInfo {
  bool found = false;  // an image separator with a whole descriptor and a size
  int32_t width = 0;
  int32_t height = 0;
  bool interlaced = false;
  // The global table, as giflib is shown it (offset 13 when present).
  int64_t globalTableBytes = 0;
  int64_t separatorAt = 0;       // offset of the image separator
  int32_t minimumCodeSize = -1;  // -1 when the file ends before it
  // The colour table in use: the local one, else the global one; a file
  // with neither gets a gray ramp of 256 entries.
  int32_t paletteCount = 0;
  uint8_t palette[3 * 256] = {};
};

GifImageInfo scanGif(const Tessa::ImageFileReader& file);

}  // namespace TessaCodecs
