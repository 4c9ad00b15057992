/*
 * Supplies the current thread's id, copies of environment variables, and the message and abort for
 * a failed assertion.
 */
#include "zelplatform/runtime_threads.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zelplatform {

int64_t currentThreadId() { return static_cast<int64_t>(GetCurrentThreadId()); }

bool readEnvironment(const char* name, char* buffer, size_t size) {
    if (!name || !buffer || size == 0)
        return false;
    const char* value = std::getenv(name);
    if (!value)
        return false;
    const size_t n = std::strlen(value);
    // The closing zero needs room too: a value of 7 characters needs a size of 8. A value that
    // does not fit is refused, not cut, and the buffer stays untouched.
    if (n + 1 > size)
        return false;
    std::memcpy(buffer, value, n + 1);
    return true;
}

void reportAssertion(const char* expression, const char* file, int line) {
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expression ? expression : "?",
                 file ? file : "?", line);
    std::abort();
}

}  // namespace zelplatform
