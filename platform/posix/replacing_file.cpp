/*
 * Writes new content to a temporary file beside the target and renames it over the target on
 * commit, so the old file stands until the new one is complete. The order is open, any number of
 * writes, then commit. A failed system call in these steps goes through fail, which records the
 * error and discards the temporary, so another attempt has to begin with open.
 */
#include "zelplatform/replacing_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <random>
#include <unistd.h>

namespace zelplatform {

// The descriptor is -1 whenever no temporary is open for writing, which is what write and commit
// test.
struct ReplacingFile::Handle {
    int fd = -1;
};

namespace {

std::string randomSuffix() {
    std::random_device device;
    // Two 32-bit values as 8 hex digits each, plus the terminator.
    char text[17];
    std::snprintf(text, sizeof text, "%08x%08x", device(), device());
    return text;
}

}  // namespace

ReplacingFile::ReplacingFile(std::string target, Flush flush)
    : target_(std::move(target)), flush_(flush), handle_(new Handle) {}

ReplacingFile::~ReplacingFile() { discard(); }

bool ReplacingFile::fail(const std::string& what) {
    // The message is built first because the close and unlink in discard may change errno.
    error_ = what + ": " + std::strerror(errno);
    discard();
    return false;
}

// Both parts are reset once released, so repeated calls do nothing; after a successful commit
// there is nothing left to remove.
void ReplacingFile::discard() {
    if (handle_->fd >= 0) {
        ::close(handle_->fd);
        handle_->fd = -1;
    }
    if (!temporaryPath_.empty()) {
        ::unlink(temporaryPath_.c_str());
        temporaryPath_.clear();
    }
}

bool ReplacingFile::open() {
    discard();
    const std::size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    // An unguessable name, created exclusively: nothing that already stands
    // there (a file, a link planted by someone else) is opened or followed.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string candidate = folder + "." + name + "." + randomSuffix() + ".tmp";
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            handle_->fd = fd;
            temporaryPath_ = candidate;
            return true;
        }
        // Only a name already taken is worth another try; other errors would just recur.
        if (errno != EEXIST)
            return fail("cannot create a file beside it");
    }
    return fail("cannot create a file beside it");
}

bool ReplacingFile::write(const void* data, std::size_t size) {
    if (handle_->fd < 0) {
        error_ = "not open";
        return false;
    }
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(handle_->fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail("cannot write");
        }
        // write may accept fewer bytes than asked, so the loop goes on with the rest.
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

bool ReplacingFile::commit() {
    if (handle_->fd < 0) {
        error_ = "not open";
        return false;
    }
    if (flush_ == Flush::kToDisk && ::fsync(handle_->fd) != 0)
        return fail("cannot write");
    const int fd = handle_->fd;
    // Forgotten before close, because the descriptor is given up even when close reports an error;
    // otherwise discard would close that number again.
    handle_->fd = -1;
    if (::close(fd) != 0)
        return fail("cannot write");
    // The bytes may have come from another opener of the same name (a codec
    // that creates its file exclusively, owner-only): give the result the
    // permissions of the file it replaces, or those of a new file.
    struct stat existing;
    mode_t mode;
    if (::stat(target_.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::chmod(temporaryPath_.c_str(), mode) != 0)
        return fail("cannot set its permissions");
    if (::rename(temporaryPath_.c_str(), target_.c_str()) != 0)
        return fail("cannot replace it");
    // The temporary name no longer exists after the rename, so discard must not try to unlink it.
    temporaryPath_.clear();
    return true;
}

}  // namespace zelplatform
