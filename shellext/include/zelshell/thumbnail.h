#pragma once

// The component's thumbnail: the road of ZELThumbnail laid out as the file
// manager gets it (nearest pixel, left and top margins, on white), turned
// into a screen-compatible bitmap.

#include "zelplatform/bitmap.h"
#include "zelplatform/resource_library.h"
#include "zelcore/ZELString.h"
#include "zelthumbnail/fit.h"
#include "zelthumbnail/picture.h"
#include "zelthumbnail/request.h"

#include <cstdint>

namespace ZELShell {

using ZELThumbnail::FitThumbnail;
using ZELThumbnail::ThumbnailDecode;
using ZELThumbnail::ThumbnailFit;

// The picture as a 32-bit screen-compatible bitmap; null only when the
// bitmap cannot be made.
zelplatform::BitmapPtr BitmapFromPicture(const ZELThumbnail::Picture& picture);
// The bitmap's pixels as a picture.
ZELThumbnail::Picture PictureFromBitmap(const zelplatform::Bitmap& bitmap);

// The package's thumbnail fitted into the box. A package without a usable
// thumbnail (or no package at all) gets the fallback picture of `resources`
// (which may be null). Never throws and never fails short of running out of
// memory: the caller always gets a bitmap of at least 1x1.
zelplatform::BitmapPtr ExtractThumbnail(const ZELCore::ZELString& path, std::int32_t width,
                                        std::int32_t height,
                                        const zelplatform::ResourceLibrary* resources,
                                        ThumbnailDecode decode = ThumbnailDecode::kReduced);

}  // namespace ZELShell
