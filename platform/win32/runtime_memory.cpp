/*
 * Reports physical memory, allocates zeroed aligned blocks and reserves address ranges. Blocks and
 * ranges come from different allocators, so each must go back through its own release function.
 */
#include "zelplatform/runtime_memory.h"

#include <windows.h>

#include <cstring>
#include <malloc.h>

namespace zelplatform {

bool physicalMemory(uint64_t& totalBytes, uint64_t& availableBytes) {
    MEMORYSTATUSEX status;
    // The call fails unless the structure's size is filled in first.
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) {
        totalBytes = availableBytes = 0;
        return false;
    }
    totalBytes = status.ullTotalPhys;
    availableBytes = status.ullAvailPhys;
    return true;
}

void* allocateAligned(size_t bytes, size_t alignment) {
    if (bytes == 0)
        return nullptr;
    // Small alignments are raised to a pointer's size: 4 becomes 8 in a 64-bit build.
    void* p = _aligned_malloc(bytes, alignment < sizeof(void*) ? sizeof(void*) : alignment);
    if (p)
        std::memset(p, 0, bytes);
    return p;
}

void freeAligned(void* memory) { _aligned_free(memory); }

void* reserveAddressRange(size_t bytes) {
    // Only addresses are reserved; pages must be committed before they are touched.
    return bytes == 0 ? nullptr : VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_NOACCESS);
}

void releaseAddressRange(void* base, size_t) {
    // MEM_RELEASE frees the whole reservation and requires a size of 0, so the caller's size is
    // ignored.
    if (base)
        VirtualFree(base, 0, MEM_RELEASE);
}

}  // namespace zelplatform
