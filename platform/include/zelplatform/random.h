#pragma once

#include <cstddef>
#include <string>

namespace zelplatform {

// Fills the buffer with bytes from the system's cryptographic random
// source; false when it cannot.
bool randomBytes(void* buffer, std::size_t size);

// `count` random bytes as lower-case hex digits, for names nobody can
// predict; empty when no random bytes can be had.
std::string randomHex(std::size_t count);

}  // namespace zelplatform
