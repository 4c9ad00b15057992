#pragma once

#include "zelthumbnail/picture.h"
#include "zelthumbnail/request.h"

#include <optional>
#include <string>

namespace ZELThumbnail {

// ReadThumbnail for a package: each "thumbnail" resource is read into
// memory while it is decoded (PNG and JPEG), or then written to
// `scratchFile` and decoded from there (formats read from named files).
std::optional<Picture> ReadPackagePicture(const ThumbnailRequest& request, const std::string& scratchFile);

}  // namespace ZELThumbnail
