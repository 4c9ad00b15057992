#pragma once

// The thumbnail road: a request in, a finished picture out.
//
//   ZELThumbnail::ThumbnailRequest request;
//   request.path = "drawing.zel";
//   request.boxWidth = request.boxHeight = 256;
//   std::optional<ZELThumbnail::Picture> picture = ZELThumbnail::MakeThumbnail(request);
//
// The imaging session (ZELShell::ImagingSession) must be started first.

#include "zelthumbnail/picture.h"
#include "zelthumbnail/plan.h"
#include "zelthumbnail/request.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ZELThumbnail {

// The first decodable thumbnail of the request's package (sections in
// manifest order, each section's thumbnails in the order the package lists
// them), or the request's picture file, laid out as it asks. Empty when
// there is none, or when reading a resource broke off. A resource that
// does not decode or is over the size bound is skipped. Package resources
// that a codec can only read from a named file are copied to `scratchFile`
// (the caller's private file, rewritten for each). Runs in this process:
// throws what the package library throws for a missing, damaged or
// unreadable package.
std::optional<Picture> ReadThumbnail(const ThumbnailRequest& request, const std::string& scratchFile);

// As ReadThumbnail, run where a fault in the package or imaging code (an
// abort, a crash, a hang, memory exhaustion) cannot end the caller: empty
// for any of those, as for no usable thumbnail. Never throws.
std::optional<Picture> MakeThumbnail(const ThumbnailRequest& request);

// MakeThumbnail's contained side: answers a request in bytes (as
// MakeThumbnail sends it) with the picture in bytes through `write`, or
// with nothing for no usable thumbnail; false for a request that does not
// decode. A worker program serves MakeThumbnail's requests through it
// where the contained run cannot copy the caller.
bool ServeThumbnailRequest(const std::vector<std::uint8_t>& request, const std::string& scratchFile,
                           const std::function<bool(const void* data, std::size_t size)>& write);
// The same with a private scratch file of its own, removed afterwards;
// false also when none can be made.
bool ServeThumbnailRequest(const std::vector<std::uint8_t>& request,
                           const std::function<bool(const void* data, std::size_t size)>& write);

// A whole picture (the fallback) fitted and laid out as the request asks.
// Throws std::bad_alloc for a box too large to make (PictureFits).
Picture LayOutPicture(const Picture& source, const ThumbnailRequest& request);

// The fitted picture placed in the finished one as the plan says: alone,
// or at its offsets on white.
Picture PlacePicture(const Picture& fitted, const ThumbnailPlan& plan);

}  // namespace ZELThumbnail
