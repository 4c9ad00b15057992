#pragma once

#include "zelthumbnail/picture.h"
#include "zelthumbnail/request.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace Tessa {
class DataStreamInterface;
class ImageFormatCodec;
}  // namespace Tessa

namespace ZELThumbnail {

// The image file at `path` decoded, shrunk while its rows stream and laid
// out as the request asks. Empty for a file no registered codec reads, a
// damaged one, or one whose decoded copies would pass the request's memory
// bound. Needs a started imaging session; never throws.
std::optional<Picture> DecodePictureFile(const std::string& path, const ThumbnailRequest& request);

// The registered codec that reads a stream starting with `head` (PNG and
// JPEG signatures), or null: such pictures need no file.
Tessa::ImageFormatCodec* StreamCodecFor(const std::uint8_t* head, std::size_t size);

// As DecodePictureFile, from a stream read by `codec`.
std::optional<Picture> DecodePictureStream(Tessa::DataStreamInterface& stream, Tessa::ImageFormatCodec& codec,
                                           const ThumbnailRequest& request);

}  // namespace ZELThumbnail
