#pragma once

#include "zelthumbnail/picture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZELThumbnail {

// The encoders behind EncodePicture, for a whole picture.
bool EncodePngFile(const Picture& picture, std::vector<std::uint8_t>& file, std::string& error);
bool EncodeBmpFile(const Picture& picture, std::vector<std::uint8_t>& file, std::string& error);

}  // namespace ZELThumbnail
