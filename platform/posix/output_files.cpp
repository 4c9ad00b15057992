/*
 * Replaces output files in one step: new content goes to a partial file beside the target, which
 * is then renamed over it, so the old file stays until the new one is complete. Devices and FIFOs
 * cannot be swapped like that, so their content is gathered in the temporary folder and copied in.
 * partialFileName picks the name and replaceWithFile later puts the filled file in place.
 * ConfinedFolder does the whole sequence itself below one root, through folder descriptors. A
 * shared table of partial paths lets a signal handler remove leftovers.
 */
#include "zelplatform/output_files.h"

#include "zelplatform/random.h"
#include "zelplatform/temp_folder.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace zelplatform {

namespace {

// Keeps the slash, so that a name can be appended directly: "a/b.txt" gives "a/", while a bare
// "b.txt" gives an empty string and the joined path stays relative.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string errorText(const char* what, int error) {
    return std::string(what) + ": " + (error == ENOSPC ? std::string("disk full") : std::strerror(error));
}

// A write may take fewer bytes than asked, so the loop goes on from where it stopped. On false,
// errno still tells the cause, and callers must save it before any call that could change it.
bool writeAll(int fd, const char* p, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

// Copies the whole of `from` into the device or FIFO `target`.
bool copyInto(const std::string& from, const std::string& target, std::string* error) {
    // Reads errno at the moment it is called, so a path that closes a descriptor first has to save
    // and restore it.
    auto fail = [&](const char* what) {
        if (error)
            *error = errorText(what, errno);
        return false;
    };
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return fail("cannot reopen the new file");
    // Opening a FIFO for writing blocks until something opens it for reading. O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    const int out = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (out < 0) {
        const int saved = errno;
        ::close(in);
        errno = saved;
        return fail("cannot open it for writing");
    }
    char buffer[65536];
    bool ok = true;
    int saved = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            saved = errno;
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (!writeAll(out, buffer, std::size_t(n))) {
            saved = errno;
            ok = false;
            break;
        }
    }
    // Some write errors show up only at close. They count only if nothing failed earlier, so that
    // the first cause is the one reported.
    if (::close(out) != 0 && ok) {
        saved = errno;
        ok = false;
    }
    ::close(in);
    if (!ok) {
        errno = saved;
        return fail("cannot write");
    }
    return true;
}

// Partial files to remove when a signal ends the process. The handler may
// only make async-signal-safe calls: it reads fixed slots, each holding a
// path allocated beforehand and the process that registered it.
constexpr int kSlots = 64;
// A null pointer marks a free slot.
std::atomic<char*> g_partialPaths[kSlots];
std::atomic<pid_t> g_partialOwners[kSlots];
const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void removePartialFilesAndDie(int signal) {
    const pid_t self = ::getpid();
    for (int i = 0; i < kSlots; ++i) {
        const char* path = g_partialPaths[i].load();
        // A forked child inherits the table but has another process id, so a signal there leaves
        // its parent's files alone.
        if (path && g_partialOwners[i].load() == self)
            ::unlink(path);
    }
    // The signal is blocked while its handler runs: raised again with the
    // default action it ends the process as soon as the handler returns.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void installSignalHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int signal : kEndingSignals) {
            struct sigaction current {};
            // A signal the caller ignores (nohup) or handles itself is left
            // as it is.
            if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
                (current.sa_flags & SA_SIGINFO))
                continue;
            struct sigaction action {};
            action.sa_handler = removePartialFilesAndDie;
            sigemptyset(&action.sa_mask);
            // Blocks the other ending signals too while the handler runs, so a second one cannot
            // cut the cleanup short.
            for (int other : kEndingSignals)
                sigaddset(&action.sa_mask, other);
            ::sigaction(signal, &action, nullptr);
        }
    });
}

}  // namespace

// The path is copied here because the handler may not allocate. The slot owns the copy until the
// destructor frees it; slot_ stays -1 when nothing was registered.
RemovedOnSignal::RemovedOnSignal(const std::string& path) : slot_(-1) {
    char* copy = ::strdup(path.c_str());
    if (!copy)
        return;
    installSignalHandlers();
    for (int i = 0; i < kSlots; ++i) {
        char* expected = nullptr;
        // Succeeds only while the slot is null, so two threads cannot take the same one. A failed
        // exchange overwrites expected, which is why each round sets it afresh.
        if (g_partialPaths[i].compare_exchange_strong(expected, copy)) {
            g_partialOwners[i].store(::getpid());
            slot_ = i;
            return;
        }
    }
    std::free(copy);  // every slot taken: this file is not cleaned up on a signal
}

// Ends the registration only; the file itself is not touched.
RemovedOnSignal::~RemovedOnSignal() {
    if (slot_ >= 0)
        std::free(g_partialPaths[slot_].exchange(nullptr));
}

// Device and inode number together identify a file, so hard links, symbolic links and different
// spellings compare equal. If either path cannot be examined the answer is false.
bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// A device named as both input and output is the same file but is not replaced, so only a regular
// file gives true.
bool outputReplacesInput(const std::string& input, const std::string& output) {
    struct stat info {};
    return sameFile(input, output) && ::stat(output.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Uses lstat, so a link whose target is missing still counts as existing.
bool pathExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// A rename replaces a link itself and not the file behind it, so links in the last component are
// followed here by hand. A dangling link resolves to the name it points at.
std::string resolveWriteTarget(const std::string& path) {
    // A device or FIFO reached through links (/dev/stdout) is written in
    // place by its own name; the links need not spell a path.
    struct stat reached {};
    if (::stat(path.c_str(), &reached) == 0 && (S_ISCHR(reached.st_mode) || S_ISFIFO(reached.st_mode)))
        return path;
    std::string current = path;
    // As many links as the system itself follows before giving up.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        // readlink cuts a long target without an error, so the buffer has one spare byte. For a
        // link of size 5 the buffer is 6: a result of 5 is whole, while 6 may be cut and is
        // refused. Some file systems report size 0, hence the fallback.
        std::string target(std::size_t(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(current.c_str(), &target[0], target.size());
        if (n <= 0 || std::size_t(n) >= target.size())
            return current;
        target.resize(std::size_t(n));
        // A relative target counts from the folder of the link: "out/a" pointing to "../b" becomes
        // "out/../b".
        current = target[0] == '/' ? target : folderOf(current) + target;
    }
    return current;
}

// The name lies in the target's own folder because a rename cannot cross file systems. An empty
// result means that no random suffix was available.
std::string siblingTemporaryName(const std::string& target) {
    const std::string suffix = randomHex(8);
    if (suffix.empty())
        return std::string();
    const std::size_t slash = target.rfind('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return folderOf(target) + name + ".zel-partial-" + suffix;
}

// stat follows links, so a link to a device is judged as the device. A target that cannot be
// examined, such as one that does not exist yet, counts as replaceable; other trouble with it then
// shows when the file is made or renamed.
OutputKind outputKind(const std::string& target, std::string* reason) {
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0 || S_ISREG(info.st_mode))
        return OutputKind::kReplaced;
    if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode))
        return OutputKind::kWrittenInPlace;
    if (reason)
        *reason = S_ISDIR(info.st_mode)    ? "is a directory"
                  : S_ISSOCK(info.st_mode) ? "is a socket"
                  : S_ISBLK(info.st_mode)  ? "is a block device"
                                           : "is not a file that can be written";
    return OutputKind::kRefused;
}

std::string partialFileName(const std::string& target, std::string* error) {
    std::string reason;
    const OutputKind kind = outputKind(target, &reason);
    std::string name;
    if (kind == OutputKind::kRefused) {
        if (error)
            *error = reason;
        return name;
    }
    // For the FIFO "/run/feed" the name is the temporary folder followed by "feed.zel-partial-"
    // and the suffix. The folder is joined without a separator, so it has to end in a slash.
    name = kind == OutputKind::kReplaced ? siblingTemporaryName(target)
                                         : siblingTemporaryName(temporaryFolder() + nameOf(target));
    if (name.empty() && error)
        *error = "cannot choose a name for the new file";
    return name;
}

// On success the temporary file is gone, either renamed or unlinked after the copy. On failure it
// is left for the caller to remove.
bool replaceWithFile(const std::string& temporary, const std::string& target, std::string* error) {
    auto fail = [&](const char* what) {
        if (error)
            *error = errorText(what, errno);
        return false;
    };
    std::string reason;
    switch (outputKind(target, &reason)) {
    case OutputKind::kReplaced:
        break;
    case OutputKind::kWrittenInPlace:
        if (!copyInto(temporary, target, error))
            return false;
        ::unlink(temporary.c_str());
        return true;
    case OutputKind::kRefused:
        if (error)
            *error = reason;
        return false;
    }
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return fail("cannot reopen the new file");
    struct stat old {};
    // The rename brings in a new file with its own mode, so the old permission bits are carried
    // over first; 0100640 masked with 07777 gives 0640. Without an old file the mode stays as
    // created.
    if (::stat(target.c_str(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return fail("cannot set the permissions of the new file");
    }
    // Has to come before the rename: otherwise a crash could leave the target's name on a file
    // whose content never reached the disk.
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

// By default a write beyond the file size limit ends the process with this signal. Once it is
// ignored, the write fails with EFBIG instead. The setting holds for the whole process.
void reportOversizeWritesAsErrors() { std::signal(SIGXFSZ, SIG_IGN); }

ConfinedFolder::ConfinedFolder(std::string root) : root_(std::move(root)) {}

ConfinedFolder::~ConfinedFolder() {
    if (rootFd_ >= 0)
        ::close(rootFd_);
}

bool ConfinedFolder::fail(const std::string& what) {
    error_ = errorText(what.c_str(), errno);
    return false;
}

// Has to succeed before makeFolder or writeFile, which start from rootFd_. Only the last component
// of the root is created; its parent must exist.
bool ConfinedFolder::open() {
    error_.clear();
    if (::mkdir(root_.c_str(), 0777) != 0 && errno != EEXIST)
        return fail("cannot make the folder");
    // The root is the caller's choice and may be reached through a link.
    rootFd_ = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd_ < 0)
        return fail("cannot open the folder");
    return true;
}

// Enters the first `count` components below the root, making the missing
// ones; answers a descriptor of the folder reached, or -1.
int ConfinedFolder::enter(const std::vector<std::string>& components, std::size_t count) {
    // Works on a duplicate, so that the loop can close each folder it leaves without closing the
    // root.
    int current = ::dup(rootFd_);
    if (current < 0) {
        fail("cannot open the folder");
        return -1;
    }
    // O_NOFOLLOW looks only at the last component of the path it is given, so the parts are opened
    // one at a time, each relative to the folder just entered.
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& part = components[i];
        if (::mkdirat(current, part.c_str(), 0777) != 0 && errno != EEXIST) {
            const int saved = errno;
            ::close(current);
            errno = saved;
            fail("cannot make the folder '" + part + "'");
            return -1;
        }
        // mkdirat also reports EEXIST for a plain file or a link, so this open decides whether the
        // entry is a real folder.
        const int next = ::openat(current, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int saved = errno;
        ::close(current);
        if (next < 0) {
            errno = saved;
            if (saved == ELOOP || saved == ENOTDIR)
                error_ = "'" + part + "' is no folder (a link is never followed)";
            else
                fail("cannot enter the folder '" + part + "'");
            return -1;
        }
        current = next;
    }
    return current;
}

bool ConfinedFolder::makeFolder(const std::vector<std::string>& components) {
    error_.clear();
    const int fd = enter(components, components.size());
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Hands produce a sink that streams into a partial file, then renames that file to the final name.
// On any failure the partial file is removed and an existing file stays as it was. If produce
// returns false without a write error, error_ stays empty.
bool ConfinedFolder::writeFile(const std::vector<std::string>& components,
                               const std::function<bool(const Sink&)>& produce) {
    error_.clear();
    if (components.empty()) {
        error_ = "no file name";
        return false;
    }
    const int folder = enter(components, components.size() - 1);
    if (folder < 0)
        return false;
    const std::string& name = components.back();
    struct stat existing {};
    // A file cannot be renamed over a folder, so this is refused before any content is produced.
    if (::fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(existing.st_mode)) {
        ::close(folder);
        error_ = "is a directory";
        return false;
    }
    std::string partial;
    int fd = -1;
    // O_EXCL refuses a name already in use; a new random name is then tried, up to 16 times. Any
    // other error ends the attempts at once.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        partial = siblingTemporaryName(name);
        if (partial.empty())
            break;
        fd = ::openat(folder, partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int saved = errno;
        ::close(folder);
        errno = saved;
        return fail("cannot create a file beside it");
    }
    // The calls here need only the folder descriptor and a name, but the signal handler unlinks by
    // path, so the path is spelled out for it.
    std::string shownPath = root_;
    for (std::size_t i = 0; i + 1 < components.size(); ++i)
        shownPath += "/" + components[i];
    const RemovedOnSignal cleanup(shownPath + "/" + partial);
    bool sinkFailed = false;
    int sinkError = 0;
    const Sink sink = [&](const void* data, std::size_t size) {
        if (!writeAll(fd, static_cast<const char*>(data), size)) {
            // Kept at once, because produce may go on to make calls that change errno.
            sinkFailed = true;
            sinkError = errno;
            return false;
        }
        return true;
    };
    bool ok = produce(sink);
    // A failed write counts even if produce ignored the sink's answer and returned true.
    if (sinkFailed) {
        errno = sinkError;
        fail("cannot write");
        ok = false;
    }
    // Closed before the rename, so that a write error reported late still leaves the old file in
    // place.
    if (::close(fd) != 0 && ok) {
        fail("cannot write");
        ok = false;
    }
    if (ok && ::renameat(folder, partial.c_str(), folder, name.c_str()) != 0) {
        fail("cannot put it in place");
        ok = false;
    }
    if (!ok)
        ::unlinkat(folder, partial.c_str(), 0);
    ::close(folder);
    return ok;
}

}  // namespace zelplatform
