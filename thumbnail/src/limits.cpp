#include "zelthumbnail/limits.h"

#include <atomic>

namespace ZELThumbnail {

namespace {

// Lock-free on purpose: the limits are read inside contained runs, which
// are copies of the process made while other threads may be anywhere; a
// lock held by one of them at that moment would never be released there.
struct AtomicLimits {
    std::atomic<std::uint64_t> maxDecodedBytes{ThumbnailLimits().maxDecodedBytes};
    std::atomic<std::uint64_t> maxResourceBytes{ThumbnailLimits().maxResourceBytes};
    std::atomic<std::int64_t> timeLimitMs{ThumbnailLimits().timeLimit.count()};
};

AtomicLimits current;

}  // namespace

ThumbnailLimits GetThumbnailLimits() {
    ThumbnailLimits limits;
    limits.maxDecodedBytes = current.maxDecodedBytes.load();
    limits.maxResourceBytes = current.maxResourceBytes.load();
    limits.timeLimit = std::chrono::milliseconds(current.timeLimitMs.load());
    return limits;
}

void SetThumbnailLimits(const ThumbnailLimits& limits) {
    current.maxDecodedBytes.store(limits.maxDecodedBytes);
    current.maxResourceBytes.store(limits.maxResourceBytes);
    current.timeLimitMs.store(limits.timeLimit.count());
}

}  // namespace ZELThumbnail
