#pragma once

#include "zelthumbnail/picture.h"
#include "zelthumbnail/request.h"

#include <optional>
#include <string>

namespace ZELThumbnail {

// The image file at `path` decoded, shrunk while its rows stream and laid
// out as the request asks. Empty for a file no registered codec reads, a
// damaged one, or one whose decoded copies would pass the request's memory
// bound. Needs a started imaging session; never throws.
std::optional<Picture> DecodePictureFile(const std::string& path, const ThumbnailRequest& request);

}  // namespace ZELThumbnail
