#pragma once

// The orientation an Exif block (a JPEG APP1 marker) records for the
// picture, so that a photograph taken on its side comes out upright.

#include <cstddef>
#include <cstdint>

namespace Tessa {

// The orientation tag (0x0112) of the first image directory in `data`, an
// APP1 marker's contents ("Exif\0\0", then a TIFF header in either byte
// order), as the imaging library's orientation code (0 upright to 7, the
// same codes as a TIFF file's). 0 for anything that is not such a block or
// holds no valid tag; every offset is checked against `size`.
int32_t jfifExifOrientation(const uint8_t* data, size_t size);

}  // namespace Tessa
