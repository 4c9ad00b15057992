#include "zelcore/zip/RandomBytes.h"

// Stand-in until the platform layer offers random bytes: then this file
// forwards there and the system header goes.
#include <cerrno>
#include <sys/random.h>

namespace ZELCore {
namespace zip {

bool fillRandomBytes(uint8_t* out, size_t bytes)
{
    size_t got = 0;
    while (got < bytes) {
        const ssize_t n = getrandom(out + got, bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        got += size_t(n);
    }
    return true;
}

} // namespace zip
} // namespace ZELCore
