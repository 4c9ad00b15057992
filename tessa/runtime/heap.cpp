/*
 * Fixes an element count from the memory figures, then reserves that many bytes of address space.
 * A count of zero or a size beyond the 64-bit range reserves nothing and leaves base_ null, while
 * elementCount still gives the computed count.
 */
#include "tessa/runtime/heap.h"

#include <algorithm>

#include "tessa/support/checked.h"
#include "zelplatform/runtime_memory.h"

namespace Tessa {

Heap::~Heap() = default;

// Fractions are cut off: 9 elements of 100 KiB with 1000 available and 2000 total pass 750, so the
// size becomes 750 and the count 7.
int64_t WinHeap::elementsFor(int32_t elementKiB, int64_t wanted, int64_t totalKiB,
                             int64_t availableKiB) {
  if (elementKiB <= 0) return 0;
  double size;
  int64_t product = 0;
  if (wanted > 0) {
    // An overflowing product becomes 1e300 and so meets the cap.
    size = checkedMul(elementKiB, wanted, product) ? double(product) : 1e300;
    if (size > 0.75 * double(availableKiB))
      size = std::min(0.75 * double(availableKiB), 0.8 * double(totalKiB));
  } else {
    size = std::min(0.3 * double(totalKiB), 0.5 * double(availableKiB));
  }
  return static_cast<int64_t>(size / elementKiB);
}

WinHeap::WinHeap(int32_t elementKiB, int64_t wanted, int64_t totalKiB, int64_t availableKiB)
    : elementKiB_(elementKiB), count_(elementsFor(elementKiB, wanted, totalKiB, availableKiB)) {
  int64_t kib = 0;
  if (count_ > 0 && checkedMul(count_, elementKiB_, kib) && kib < (INT64_MAX >> 10)) {
    bytes_ = static_cast<uint64_t>(kib) << 10;
    base_ = zelplatform::reserveAddressRange(static_cast<size_t>(bytes_));
  }
}

WinHeap::~WinHeap() { zelplatform::releaseAddressRange(base_, static_cast<size_t>(bytes_)); }

int32_t WinHeap::elementKiB() const { return elementKiB_; }
int64_t WinHeap::elementCount() const { return count_; }
void* WinHeap::base() const { return base_; }

}  // namespace Tessa
