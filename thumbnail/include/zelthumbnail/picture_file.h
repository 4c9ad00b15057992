#pragma once

#include "zelthumbnail/picture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZELThumbnail {

// The picture as a PNG file of 8-bit RGB, packed for speed (zlib level 1,
// each row filtered by its left neighbour). False with the reason in
// `error` when libpng fails.
bool EncodePng(const Picture& picture, std::vector<std::uint8_t>& file, std::string& error);

// The picture as an uncompressed 24-bit BMP file (rows bottom-up, padded
// to 4 bytes). False for a picture whose file would pass 4 GiB.
bool EncodeBmp(const Picture& picture, std::vector<std::uint8_t>& file, std::string& error);

}  // namespace ZELThumbnail
