#include "zelplatform/replacing_file.h"

#include "zelplatform/output_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelplatform {

struct ReplacingFile::Handle {
    int fd = -1;
    OutputKind kind = OutputKind::kReplaced;
    std::unique_ptr<RemovedOnSignal> cleanup;
};

ReplacingFile::ReplacingFile(std::string target, Flush flush)
    : target_(std::move(target)), flush_(flush), handle_(new Handle) {}

ReplacingFile::~ReplacingFile() { discard(); }

bool ReplacingFile::fail(const std::string& what) {
    error_ = what + ": " + (errno == ENOSPC ? std::string("disk full") : std::strerror(errno));
    discard();
    return false;
}

void ReplacingFile::discard() {
    if (handle_->fd >= 0) {
        ::close(handle_->fd);
        handle_->fd = -1;
    }
    if (!temporaryPath_.empty()) {
        ::unlink(temporaryPath_.c_str());
        temporaryPath_.clear();
    }
    handle_->cleanup.reset();
}

bool ReplacingFile::open() {
    discard();
    resolved_ = resolveWriteTarget(target_);
    std::string reason;
    handle_->kind = outputKind(resolved_, &reason);
    if (handle_->kind == OutputKind::kRefused) {
        error_ = reason;
        return false;
    }
    // An unguessable name, created exclusively: nothing that already stands
    // there (a file, a link planted by someone else) is opened or followed.
    // Bytes bound for a device or FIFO wait in the temporary folder, readable
    // by the owner only.
    const mode_t mode = handle_->kind == OutputKind::kReplaced ? 0666 : 0600;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string candidate = partialFileName(resolved_, &reason);
        if (candidate.empty()) {
            error_ = reason;
            return false;
        }
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0) {
            handle_->fd = fd;
            temporaryPath_ = candidate;
            handle_->cleanup = std::make_unique<RemovedOnSignal>(candidate);
            return true;
        }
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
    handle_->fd = -1;
    if (::close(fd) != 0)
        return fail("cannot write");
    if (handle_->kind == OutputKind::kWrittenInPlace) {
        std::string reason;
        if (!replaceWithFile(temporaryPath_, resolved_, &reason)) {
            error_ = reason;
            discard();
            return false;
        }
        handle_->cleanup.reset();
        temporaryPath_.clear();
        return true;
    }
    // The bytes may have come from another opener of the same name (a codec
    // that creates its file exclusively, owner-only): give the result the
    // permissions of the file it replaces, or those of a new file.
    struct stat existing;
    mode_t mode;
    if (::stat(resolved_.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::chmod(temporaryPath_.c_str(), mode) != 0)
        return fail("cannot set its permissions");
    if (::rename(temporaryPath_.c_str(), resolved_.c_str()) != 0)
        return fail("cannot replace it");
    handle_->cleanup.reset();
    temporaryPath_.clear();
    return true;
}

}  // namespace zelplatform
