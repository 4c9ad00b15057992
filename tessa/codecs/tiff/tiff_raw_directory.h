#pragma once
// Reading tags from a directory's raw entries, for the tags libtiff does
// not keep (GrayResponseUnit and GrayResponseCurve). Every count and
// offset is checked against the file.

#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Tessa {

// The SHORT values of `tag` in the current directory of `tif` (read from
// the file at `path`), at most `maxCount` of them; false when absent or
// unreadable.
bool readRawShortTag(TIFF* tif, const std::string& path, uint16_t tag, uint32_t maxCount,
                     std::vector<uint16_t>& values);

}  // namespace Tessa
