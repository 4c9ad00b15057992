#pragma once

#include "zelplatform/bitmap.h"

#include <cstdint>
#include <vector>

namespace zeltool {

// The bitmap as a BMP file: 24 bits per pixel, uncompressed, bottom row
// first. Empty when the picture is too large for the format's 32-bit sizes.
std::vector<std::uint8_t> EncodeBmp(const zelplatform::Bitmap& bitmap);

}  // namespace zeltool
