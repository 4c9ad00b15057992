#pragma once

#include <cstddef>

namespace zelplatform {

// Fills the buffer with bytes from the system's cryptographic random
// source; false when it cannot.
bool randomBytes(void* buffer, std::size_t size);

}  // namespace zelplatform
