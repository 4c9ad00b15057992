/*
 * Helpers for replacing a file by way of a temporary one. A caller can resolve links to the real
 * target, name a temporary beside it, write that file itself and hand both names to
 * replaceWithFile, which renames one over the other.
 */
#include "zelplatform/output_files.h"

#include "zelplatform/random.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelplatform {

namespace {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// Compares device and inode, so links to one file match; a path that cannot be examined matches
// nothing.
bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// lstat does not follow links, so a dangling link counts as existing.
bool pathExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::string resolveWriteTarget(const std::string& path) {
    std::string current = path;
    // As many links as the system itself follows before giving up.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        // The spare byte exposes truncation: a link text that fills the whole buffer may have been
        // cut, and is not followed.
        std::string target(std::size_t(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(current.c_str(), &target[0], target.size());
        if (n <= 0 || std::size_t(n) >= target.size())
            return current;
        target.resize(std::size_t(n));
        // A relative link starts at its own folder: "/a/link" to "b/c" gives "/a/b/c".
        current = target[0] == '/' ? target : folderOf(current) + target;
    }
    return current;
}

// "dir/x" becomes "dir/.x.", 16 hex digits and ".tmp"; the result is empty if no random bytes are
// available. Sharing the folder lets rename work within one file system.
std::string siblingTemporaryName(const std::string& target) {
    unsigned char bytes[8];
    if (!randomBytes(bytes, sizeof bytes))
        return std::string();
    char suffix[17];
    for (int i = 0; i < 8; ++i)
        std::snprintf(suffix + 2 * i, 3, "%02x", bytes[i]);
    const std::size_t slash = target.rfind('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return folderOf(target) + "." + name + "." + suffix + ".tmp";
}

// A failure leaves the temporary in place, so removing it is up to the caller.
bool replaceWithFile(const std::string& temporary, const std::string& target, std::string* error) {
    auto fail = [&](const char* what) {
        if (error)
            *error = std::string(what) + ": " + std::strerror(errno);
        return false;
    };
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return fail("cannot reopen the new file");
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0) {
        // close may overwrite errno, which fail still has to report.
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return fail("cannot set the permissions of the new file");
    }
    // Flushed before the rename, so that the target name does not come to stand for data not yet
    // on the disk.
    if (::fsync(fd) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return fail("cannot write the new file to the disk");
    }
    ::close(fd);
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return fail("cannot replace the file");
    return true;
}

// With the signal ignored, a write past the size limit fails with EFBIG instead of ending the
// process.
void reportOversizeWritesAsErrors() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace zelplatform
