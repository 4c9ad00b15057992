#pragma once

// Bounds on the work one thumbnail may cost. Pictures and resources over a
// bound are treated as undecodable, so the caller gets the next thumbnail
// or the fallback picture at once.

#include <chrono>
#include <cstdint>

namespace ZELThumbnail {

struct ThumbnailLimits {
    // The decoded copies of one picture together.
    std::uint64_t maxDecodedBytes = 512ull * 1024 * 1024;
    // One thumbnail resource as stored, copied out of the package.
    std::uint64_t maxResourceBytes = 64ull * 1024 * 1024;
    // Reading and decoding one package's thumbnail.
    std::chrono::milliseconds timeLimit{10000};
};

// The process-wide defaults that new requests start from.
ThumbnailLimits GetThumbnailLimits();
void SetThumbnailLimits(const ThumbnailLimits& limits);

}  // namespace ZELThumbnail
