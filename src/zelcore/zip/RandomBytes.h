#pragma once
// Bytes from the operating system's cryptographic random source, for the
// encryption header of new entries.

#include <cstddef>
#include <cstdint>

namespace ZELCore {
namespace zip {

// False when the source could not deliver.
bool fillRandomBytes(uint8_t* out, size_t bytes);

} // namespace zip
} // namespace ZELCore
