#pragma once
// Memory facts and aligned memory for the imaging library's budget.

#include <cstddef>
#include <cstdint>

namespace zelplatform {

// Physical memory of the machine and what is available now, in bytes.
bool physicalMemory(uint64_t& totalBytes, uint64_t& availableBytes);

// Zero-filled memory aligned to `alignment` (a power of two); null when it
// cannot be had. Freed with freeAligned.
void* allocateAligned(size_t bytes, size_t alignment);
void freeAligned(void* memory);

// An address range reserved without backing memory; null on failure.
void* reserveAddressRange(size_t bytes);
void releaseAddressRange(void* base, size_t bytes);

}  // namespace zelplatform
