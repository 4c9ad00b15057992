#pragma once
// The page heap: an address range reserved (not committed) for tile
// memory, sized from the machine's memory.

#include <cstdint>

namespace Tessa {

class Heap {
 public:
  virtual ~Heap();
  virtual int32_t elementKiB() const = 0;
  virtual int64_t elementCount() const = 0;
  virtual void* base() const = 0;
};

class WinHeap : public Heap {
 public:
  // Memory figures in KiB. With a wanted count, the size is
  // elementKiB x wanted, but at most min(0.75 available, 0.8 total) when it
  // passes 0.75 available; without one, min(0.3 total, 0.5 available).
  WinHeap(int32_t elementKiB, int64_t wantedElements, int64_t totalKiB, int64_t availableKiB);
  WinHeap(const WinHeap&) = delete;
  WinHeap& operator=(const WinHeap&) = delete;
  ~WinHeap() override;

  int32_t elementKiB() const override;
  int64_t elementCount() const override;
  void* base() const override;
  bool isReserved() const { return base_ != nullptr; }

  // The element count the rule above gives, without reserving anything.
  static int64_t elementsFor(int32_t elementKiB, int64_t wantedElements, int64_t totalKiB,
                             int64_t availableKiB);

 private:
  int32_t elementKiB_;
  int64_t count_;
  void* base_ = nullptr;
  uint64_t bytes_ = 0;
};

}  // namespace Tessa
