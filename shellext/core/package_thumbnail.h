#pragma once

#include "zelplatform/bitmap.h"
#include "zelcore/ZELString.h"

namespace ZELShell {

// The first decodable "thumbnail" resource of the package at `path`, as a
// screen-compatible bitmap; null when the package has none. May throw
// whatever the package and imaging libraries throw.
zelplatform::BitmapPtr ReadPackageThumbnail(const ZELCore::ZELString& path);

}  // namespace ZELShell
