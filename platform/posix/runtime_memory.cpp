/*
 * Memory services for the runtime: physical memory figures, zeroed aligned blocks and bare address
 * ranges. Memory from allocateAligned goes back through freeAligned; a reserved range goes back
 * through releaseAddressRange with its size.
 */
#include "zelplatform/runtime_memory.h"

#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/sysinfo.h>

namespace zelplatform {

bool physicalMemory(uint64_t& totalBytes, uint64_t& availableBytes) {
  struct sysinfo si;
  if (::sysinfo(&si) != 0) {
    totalBytes = availableBytes = 0;
    return false;
  }
  totalBytes = static_cast<uint64_t>(si.totalram) * si.mem_unit;
  // The kernel counts in units of mem_unit bytes; widening first keeps the product in 64 bits.
  availableBytes = (static_cast<uint64_t>(si.freeram) + si.bufferram) * si.mem_unit;
  return true;
}

void* allocateAligned(size_t bytes, size_t alignment) {
  if (bytes == 0) return nullptr;
  void* p = nullptr;
  // posix_memalign requires at least pointer alignment, so 4 is raised to 8 on a 64-bit system.
  if (::posix_memalign(&p, alignment < sizeof(void*) ? sizeof(void*) : alignment, bytes) != 0)
    return nullptr;
  ::memset(p, 0, bytes);
  return p;
}

void freeAligned(void* memory) { ::free(memory); }

void* reserveAddressRange(size_t bytes) {
  if (bytes == 0) return nullptr;
  // PROT_NONE claims addresses only; touching them faults until the protection is changed.
  void* p = ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

void releaseAddressRange(void* base, size_t bytes) {
  if (base) ::munmap(base, bytes);
}

}  // namespace zelplatform
