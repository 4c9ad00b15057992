// The registry store file: read whole, changed under an exclusive lock on
// a lock file beside it, and replaced atomically, so that readers see the
// old or the new file and concurrent writers never lose each other's
// changes.

#include "zelplatform/registry.h"
#include "zelplatform/replacing_file.h"

#include "../common/registry_tree.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelplatform {

namespace {

// Creates the directories above `path` that are missing, owner-only.
bool makeParents(const std::string& path, std::string* error) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string dir = path.substr(0, slash);
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
            *error = dir + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

class FileLock {
public:
    explicit FileLock(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0)
            return;
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~FileLock() {
        if (fd_ >= 0)
            ::close(fd_);  // closing releases the lock
    }
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

class StorePlace : public RegistryTreePlace {
public:
    explicit StorePlace(std::string path) : path_(std::move(path)) {}

    RegistryStatus read(const std::function<RegistryStatus(const RegistryTree&)>& use) override {
        if (!usablePath())
            return RegistryStatus::kFailed;
        RegistryTree tree;
        const RegistryStatus status = load(&tree);
        return status == RegistryStatus::kOk ? use(tree) : status;
    }

    RegistryStatus modify(const std::function<RegistryStatus(RegistryTree&)>& change) override {
        if (!usablePath())
            return RegistryStatus::kFailed;
        if (!makeParents(path_, &error()))
            return RegistryStatus::kFailed;
        FileLock lock(path_ + ".lock");
        if (!lock.held()) {
            error() = path_ + ".lock: " + std::strerror(errno);
            return RegistryStatus::kFailed;
        }
        RegistryTree tree;
        RegistryStatus status = load(&tree);
        if (status != RegistryStatus::kOk)
            return status;
        status = change(tree);
        if (status != RegistryStatus::kOk)
            return status;
        const std::string text = formatRegistryText(tree);
        ReplacingFile file(path_);
        if (!file.open() || !file.write(text.data(), text.size()) || !file.commit()) {
            error() = path_ + ": " + file.error();
            return RegistryStatus::kFailed;
        }
        return RegistryStatus::kOk;
    }

    std::string lastError() const override { return lastError_; }

private:
    std::string& error() { return lastError_; }

    // Only an absolute path: with no home folder known, a relative one
    // would put the store wherever the process happens to run.
    bool usablePath() {
        if (!path_.empty() && path_[0] == '/')
            return true;
        error() = "no absolute path for the registry store (is HOME set?)";
        return false;
    }

    // A missing file is an empty store; one that does not parse is damaged.
    RegistryStatus load(RegistryTree* tree) {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT)
                return RegistryStatus::kOk;
            error() = path_ + ": " + std::strerror(errno);
            return RegistryStatus::kFailed;
        }
        std::string text;
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error() = path_ + ": " + std::strerror(errno);
                ::close(fd);
                return RegistryStatus::kFailed;
            }
            if (n == 0)
                break;
            text.append(buffer, std::size_t(n));
            // A store is a few kilobytes; a huge file is not one.
            if (text.size() > (64u << 20)) {
                error() = path_ + ": larger than 64 MiB";
                ::close(fd);
                return RegistryStatus::kDamaged;
            }
        }
        ::close(fd);
        std::string why;
        if (!parseRegistryText(text, tree, &why)) {
            error() = path_ + ": " + why;
            return RegistryStatus::kDamaged;
        }
        return RegistryStatus::kOk;
    }

    std::string path_;
    std::string lastError_;
};

}  // namespace

std::string defaultRegistryStorePath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return std::string(config) + "/zel/registry.reg";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.config/zel/registry.reg";
    return std::string();
}

std::unique_ptr<Registry> openRegistryStore(const std::string& path) {
    return createTreeRegistry(std::make_unique<StorePlace>(path));
}

std::unique_ptr<Registry> openUserRegistry() {
    const std::string path = defaultRegistryStorePath();
    return path.empty() ? nullptr : openRegistryStore(path);
}

}  // namespace zelplatform
