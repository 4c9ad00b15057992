/*
 * Hands out aligned memory ranges and counts them in units against a limit derived from the
 * machine's memory. The limit does not refuse a request; it only shrinks later grants, so the
 * units in use can exceed it. A map from range to units drives both release and the final cleanup.
 */
#include "tessa/image/job_manager.h"

#include "tessa/runtime/run_time.h"
#include "tessa/support/checked.h"
#include "zelplatform/runtime_memory.h"

namespace Tessa {

const char* const WindowsJobManager::kVersionRecord = ",1,0,1,0,0589,TessaWindowsJobManagerST,ST";

JobManager::~JobManager() = default;

WindowsJobManager::WindowsJobManager(RunTimeInterface& runTime) : runTime_(runTime) {
  setMemoryLimit(0);
}

WindowsJobManager::~WindowsJobManager() {
  // Frees ranges that were not released, so no granted pointer may be used after the manager is
  // gone.
  for (auto& g : granted_) zelplatform::freeAligned(g.first);
}

int64_t WindowsJobManager::unitsFor(int64_t k, int64_t totalKiB, int64_t availableKiB,
                                    int64_t availableBytes) {
  // A request above the machine's total is replaced by what is available, and can still fall into
  // the automatic rule if that is zero.
  if (k > totalKiB) k = availableKiB;
  if (k <= 0) {
    // 4048, not 4096: about a quarter of the available memory, in KiB.
    k = availableBytes / 4048;
    // Only the automatic rule is capped, at 640 units or 10 MiB. With 20 MiB available, 20971520 /
    // 4048 gives 5180 KiB, which rounds up to 324 units.
    if (k > 10240) return 640;
  }
  if (k < 24) return 2;
  return (k + 15) / 16;
}

void WindowsJobManager::setMemoryLimit(int32_t kilobytes) {
  int64_t total = 0, available = 0;
  runTime_.memoryStatus(total, available);
  limitUnits_ = unitsFor(kilobytes, total, available, available * 1024);
}

int32_t WindowsJobManager::memoryLimit() const {
  int64_t kib = limitUnits_ * kUnitKiB;
  return kib > INT32_MAX ? INT32_MAX : static_cast<int32_t>(kib);
}

MemoryGrant WindowsJobManager::grant(int32_t blocks, int32_t blockBytes) {
  MemoryGrant g;
  const int64_t unitBytes = int64_t(kUnitKiB) * 1024;
  if (blocks <= 0 || blockBytes <= 0 || blockBytes % unitBytes != 0) return g;
  // Halved once, however far over the limit: 9 blocks become 4, and a single block is left alone.
  if (unitsInUse_ >= limitUnits_ && blocks > 1) blocks /= 2;
  int64_t bytes = 0;
  uint8_t* base = nullptr;
  if (checkedMul(blocks, blockBytes, bytes))
    base = static_cast<uint8_t*>(zelplatform::allocateAligned(static_cast<size_t>(bytes), 4096));
  if (!base && blocks > 1) {
    blocks = 1;
    bytes = blockBytes;
    base = static_cast<uint8_t*>(zelplatform::allocateAligned(static_cast<size_t>(bytes), 4096));
  }
  if (!base) return g;
  // Exact, because blockBytes was checked to be a multiple of the unit: 3 blocks of 65536 bytes
  // make 12 units.
  int64_t units = bytes / unitBytes;
  granted_[base] = units;
  unitsInUse_ += units;
  g.base = base;
  g.blocks = blocks;
  g.blockBytes = blockBytes;
  return g;
}

void WindowsJobManager::release(const MemoryGrant& g) {
  // The units come from the map, not from the caller's copy, so an empty grant or a second release
  // of the same range changes nothing.
  auto it = granted_.find(g.base);
  if (it == granted_.end()) return;
  unitsInUse_ -= it->second;
  zelplatform::freeAligned(it->first);
  granted_.erase(it);
}

int64_t WindowsJobManager::unitsInUse() const { return unitsInUse_; }
int64_t WindowsJobManager::limitUnits() const { return limitUnits_; }

}  // namespace Tessa
