#pragma once

#include "zelplatform/bitmap.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zeltool {

// Takes the next bytes of the file; answers false to stop.
using ByteSink = std::function<bool(const std::uint8_t* data, std::size_t size)>;

// Writes the bitmap as a BMP file, 24 bits per pixel, uncompressed, bottom
// row first, one row at a time. Answers false with the reason in `error`
// when the picture is too large for the format's 32-bit sizes or the sink
// stops.
bool WriteBmp(const zelplatform::Bitmap& bitmap, const ByteSink& sink, std::string& error);

}  // namespace zeltool
