#pragma once
// The few POSIX helpers the library tests use for their scratch folders
// and environment, over the C run time, for the Windows build of the
// tests only (given to every test source with -include).

#ifdef __cplusplus
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <direct.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <sys/types.h>

inline int setenv(const char* name, const char* value, int overwrite) {
    if (!overwrite && std::getenv(name))
        return 0;
    return _putenv_s(name, value) == 0 ? 0 : -1;
}

inline int unsetenv(const char* name) { return _putenv_s(name, "") == 0 ? 0 : -1; }

inline int mkdir(const char* path, int) { return _mkdir(path); }

// Replaces the trailing XXXXXX and creates the folder.
inline char* mkdtemp(char* pattern) {
    const std::size_t n = std::strlen(pattern);
    if (n < 6 || std::strcmp(pattern + n - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return nullptr;
    }
    // Names from the process identifier and a count: every test process
    // draws the same rand() sequence, so names from it alone meet.
    static unsigned long count = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
        unsigned long long v = (static_cast<unsigned long long>(_getpid()) << 12) + (count++ & 0xFFF);
        for (std::size_t i = n - 6; i < n; ++i, v /= 36)
            pattern[i] = digits[v % 36];
        if (_mkdir(pattern) == 0)
            return pattern;
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr;
}
// Symbolic links need a privilege that Windows users lack: the tests that
// plant one are listed in excluded.cmake.
inline int symlink(const char*, const char*) {
    errno = EPERM;
    return -1;
}

// Waits for good, as a hanging double does.
#include <chrono>
#include <thread>
inline int pause() {
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
#endif
