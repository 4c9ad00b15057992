#pragma once
// The memory budget for tile memory, counted in 16 KiB units. Grants are
// soft: once the units in use reach the limit, requests are halved, and a
// request that cannot be committed falls back to one block, so every
// tiled image gets at least one tile of memory and pages the rest.

#include <cstdint>
#include <map>

namespace Tessa {

class RunTimeInterface;

struct MemoryGrant {
  uint8_t* base = nullptr;
  int32_t blocks = 0;
  int32_t blockBytes = 0;
};

class JobManager {
 public:
  virtual ~JobManager();
  // 0 or less: automatic.
  virtual void setMemoryLimit(int32_t kilobytes) = 0;
  virtual int32_t memoryLimit() const = 0;
  // Asks for `blocks` blocks of `blockBytes` (a multiple of 16 KiB) as one
  // range; the grant may hold fewer blocks (none when nothing could be
  // had).
  virtual MemoryGrant grant(int32_t blocks, int32_t blockBytes) = 0;
  virtual void release(const MemoryGrant& grant) = 0;
  virtual int64_t unitsInUse() const = 0;
  virtual int64_t limitUnits() const = 0;
};

class WindowsJobManager : public JobManager {
 public:
  static constexpr int32_t kUnitKiB = 16;
  static const char* const kVersionRecord;

  explicit WindowsJobManager(RunTimeInterface& runTime);
  WindowsJobManager(const WindowsJobManager&) = delete;
  WindowsJobManager& operator=(const WindowsJobManager&) = delete;
  ~WindowsJobManager() override;

  void setMemoryLimit(int32_t kilobytes) override;
  int32_t memoryLimit() const override;
  MemoryGrant grant(int32_t blocks, int32_t blockBytes) override;
  void release(const MemoryGrant& grant) override;
  int64_t unitsInUse() const override;
  int64_t limitUnits() const override;

  // The unit count for a request of `kilobytes`, given the machine's
  // memory (KiB, and available bytes for the automatic rule).
  static int64_t unitsFor(int64_t kilobytes, int64_t totalKiB, int64_t availableKiB,
                          int64_t availableBytes);

 private:
  RunTimeInterface& runTime_;
  int64_t limitUnits_ = 2;
  int64_t unitsInUse_ = 0;
  std::map<uint8_t*, int64_t> granted_;  // range -> units
};

}  // namespace Tessa
