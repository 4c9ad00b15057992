#pragma once

#include "zelthumbnail/limits.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZELThumbnail {

// What is read: a package's first decodable thumbnail, or an image file.
enum class ThumbnailSource : std::uint8_t { kPackage, kPicture };

// How the picture is placed:
//  kTight      the fitted size, no margins, area-averaged;
//  kPad        the whole box, the picture centred on white, area-averaged;
//  kComponent  the bitmap the shell component hands the file manager:
//              nearest pixel, with left and top margins only.
enum class ThumbnailLayout : std::uint8_t { kTight, kPad, kComponent };

// Reduced where the format decodes at 1/2, 1/4 or 1/8 and that gives the
// same fit as the full picture; or always in full.
enum class ThumbnailDecode : std::uint8_t { kReduced, kFull };

struct ThumbnailRequest {
    std::string path;  // UTF-8
    ThumbnailSource source = ThumbnailSource::kPackage;
    std::int32_t boxWidth = 96;
    std::int32_t boxHeight = 96;
    ThumbnailLayout layout = ThumbnailLayout::kTight;
    ThumbnailDecode decode = ThumbnailDecode::kReduced;
    ThumbnailLimits limits = GetThumbnailLimits();
};

// The request as bytes, so that another process can serve it, and back.
// DecodeRequest is false for bytes that are not a whole request.
std::vector<std::uint8_t> EncodeRequest(const ThumbnailRequest& request);
bool DecodeRequest(const std::vector<std::uint8_t>& bytes, ThumbnailRequest& request);

}  // namespace ZELThumbnail
