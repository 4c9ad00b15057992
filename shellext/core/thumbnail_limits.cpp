#include "zelshell/thumbnail_limits.h"

#include <mutex>

namespace ZELShell {

namespace {

std::mutex& limitsLock() {
    static std::mutex lock;
    return lock;
}

ThumbnailLimits& currentLimits() {
    static ThumbnailLimits limits;
    return limits;
}

}  // namespace

ThumbnailLimits GetThumbnailLimits() {
    std::lock_guard<std::mutex> hold(limitsLock());
    return currentLimits();
}

void SetThumbnailLimits(const ThumbnailLimits& limits) {
    std::lock_guard<std::mutex> hold(limitsLock());
    currentLimits() = limits;
}

}  // namespace ZELShell
