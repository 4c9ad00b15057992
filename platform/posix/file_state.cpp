/*
 * Reads a file's state, the current time and absolute paths from the system. Write times and
 * fileClockNow both count nanoseconds since the epoch, so they can be compared directly.
 */
#include "zelplatform/file_state.h"

#include <climits>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace zelplatform {

FileState fileState(const std::string& path) {
    FileState state;
    struct stat info {};
    // stat follows links, so the state describes the target; on failure the state keeps its
    // defaults.
    if (::stat(path.c_str(), &info) != 0)
        return state;
    state.exists = true;
    state.regular = S_ISREG(info.st_mode);
    state.size = uint64_t(info.st_size);
    state.writeTime = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    state.device = uint64_t(info.st_dev);
    state.inode = uint64_t(info.st_ino);
    return state;
}

int64_t fileClockNow() {
    // The kernel stamps files from its coarse clock.
    struct timespec now {};
#ifdef CLOCK_REALTIME_COARSE
    if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0)
#endif
        ::clock_gettime(CLOCK_REALTIME, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Only prepends the working directory: "../a" keeps its dots and links stay unresolved. An empty
// result means that directory is unavailable.
std::string absolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/')
        return path;
    std::vector<char> buffer(PATH_MAX + 1);
    if (!::getcwd(buffer.data(), buffer.size()))
        return std::string();
    std::string folder(buffer.data());
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder + path;
}

}  // namespace zelplatform
