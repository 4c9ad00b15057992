#include "zelplatform/random.h"

#include <windows.h>

#include <bcrypt.h>

namespace zelplatform {

bool randomBytes(void* buffer, std::size_t size) {
    auto* out = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        const ULONG chunk = size > 0x40000000u ? 0x40000000u : ULONG(size);
        if (BCryptGenRandom(nullptr, out, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
            return false;
        out += chunk;
        size -= chunk;
    }
    return true;
}

}  // namespace zelplatform
