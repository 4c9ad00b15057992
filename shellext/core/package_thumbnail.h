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
// With a box (both sides above 0), the picture comes already shrunk to its
// place in the box, pixel for pixel as fitting the full picture would give,
// and decoded at a reduced size where its format allows one that fits the
// box as the full picture does.
zelplatform::BitmapPtr ReadPackageThumbnail(const ZELCore::ZELString& path, const std::string& scratchFile,
                                            std::int32_t boxWidth = 0, std::int32_t boxHeight = 0);

}  // namespace ZELShell
