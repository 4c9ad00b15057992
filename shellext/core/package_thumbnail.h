#pragma once

#include "zelplatform/bitmap.h"
#include "zelcore/ZELString.h"

#include <string>

namespace ZELShell {

// The first decodable "thumbnail" resource of the package at `path`, as a
// screen-compatible bitmap; null when the package has none, or when reading
// a resource broke off. Sections are taken in manifest order and each
// section's thumbnails in the order the package lists them. Each resource
// is copied to `scratchFile` (a private file of the caller's, rewritten for
// every resource) and decoded from there. A resource that does not decode,
// or is over the size bound, is skipped. Throws what the package library
// throws for a missing, damaged or unreadable package.
zelplatform::BitmapPtr ReadPackageThumbnail(const ZELCore::ZELString& path, const std::string& scratchFile);

}  // namespace ZELShell
