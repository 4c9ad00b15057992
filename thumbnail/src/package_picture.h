#pragma once

#include "zelthumbnail/picture.h"
#include "zelthumbnail/request.h"

#include <optional>
#include <string>

namespace ZELThumbnail {

// ReadThumbnail for a package: each "thumbnail" resource is copied to
// `scratchFile` in chunks and decoded from there.
std::optional<Picture> ReadPackagePicture(const ThumbnailRequest& request, const std::string& scratchFile);

}  // namespace ZELThumbnail
