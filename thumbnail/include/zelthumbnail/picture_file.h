#pragma once

#include "zelthumbnail/picture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZELThumbnail {

enum class PictureFormat { kPng, kBmp };

// The picture as a file:
//  kPng  8-bit RGB, packed for speed (zlib level 1, each row filtered by
//        its left neighbour);
//  kBmp  uncompressed 24 bits (rows bottom-up, padded to 4 bytes).
// False with the reason in `error` for a picture that is not whole, a BMP
// that would pass 4 GiB, or a failure of libpng.
bool EncodePicture(const Picture& picture, PictureFormat format, std::vector<std::uint8_t>& file,
                   std::string& error);

}  // namespace ZELThumbnail
