#pragma once

// Writes a platform bitmap (a thumbnail) as a PNG or BMP file.

#include <string>

#include "zelplatform/bitmap.h"

namespace zeltool {

// 24-bit RGB, written whole or not at all (renamed into place, without
// waiting for the disk: a thumbnail is made again when lost); false with the
// reason in `error`.
bool WritePicturePng(const std::string& path, const zelplatform::Bitmap& picture, std::string& error);
bool WritePictureBmp(const std::string& path, const zelplatform::Bitmap& picture, std::string& error);

}  // namespace zeltool
