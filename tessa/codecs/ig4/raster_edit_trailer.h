#pragma once
// The 344-byte trailer that raster-edit files (IG4 and RLC) end with: a
// fixed 16-byte mark, then fields, among them a 16-bit type at offset 26.

#include <cstdint>

#include "tessa/codec/file_reader.h"

namespace TessaCodecs {

constexpr int64_t kRasterEditTrailerBytes = 344;
enum RasterEditType : uint16_t { kRasterEditRlc = 2, kRasterEditIg4 = 5 };

// True when the file is longer than the trailer and ends with one of this
// type.
bool hasRasterEditTrailer(const Tessa::ImageFileReader& file, uint16_t type);

}  // namespace TessaCodecs
