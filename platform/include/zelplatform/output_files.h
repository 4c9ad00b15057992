#pragma once

// Files that are written whole or not at all: the bytes go to a new file
// beside the target, named "NAME.zel-partial-XXXXXXXXXXXXXXXX", which is
// renamed over the target only once it is complete. A target that is a
// character device or a FIFO is written in place instead (a rename would
// replace the device with a plain file), and any other kind of file that is
// no regular file is refused. Also tells whether two paths name the same
// file, so that a writer never truncates one of its own inputs, and removes
// partial files when the process is ended by a signal.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zelplatform {

// Both paths name an existing file and it is the same one (device and
// inode here; volume and file index elsewhere), whatever links or
// spellings lead to it.
bool sameFile(const std::string& a, const std::string& b);

// Writing `output` would replace the existing regular file `input`: they
// are the same file and it is no device or FIFO (which are written in place
// and not destroyed).
bool outputReplacesInput(const std::string& input, const std::string& output);

bool pathExists(const std::string& path);

// The path a write to `path` would reach: symbolic links in its last
// component are followed. A path that is no link, or that leads to a
// character device or FIFO, comes back unchanged.
std::string resolveWriteTarget(const std::string& path);

// How a (resolved) target is written.
enum class OutputKind {
    kReplaced,       // missing or a regular file: written beside, then renamed over it
    kWrittenInPlace, // a character device or a FIFO: its bytes are written into it
    kRefused,        // a directory, a socket, a block device
};

// The kind of `target`; for a refused one, `reason` (may be null) says
// what it is, as in "is a directory".
OutputKind outputKind(const std::string& target, std::string* reason);

// A fresh, unpredictable name in the folder of `target`, for a file to be
// created exclusively ("wbx"); empty when no random bytes can be had.
std::string siblingTemporaryName(const std::string& target);

// Where the complete bytes for `target` are gathered: beside it for a file
// that is replaced, in the temporary folder for one written in place.
// Empty, with the reason in `error`, when the target is refused or no
// random bytes can be had.
std::string partialFileName(const std::string& target, std::string* error);

// Makes the complete file `temporary` the new `target`. A target that is
// replaced: gives it the permissions of the file it replaces (a new file
// keeps those it was created with), writes it to the disk and renames it
// over the target. A target written in place: copies the bytes into it and
// removes `temporary`. False with the reason in `error` on failure;
// `temporary` then still exists.
bool replaceWithFile(const std::string& temporary, const std::string& target, std::string* error);

// While an object of this class lives, its path is removed when the
// process is ended by SIGINT, SIGTERM or SIGHUP, after which the process
// dies by that same signal. Copies of the process made by fork() leave it
// alone.
class RemovedOnSignal {
public:
    explicit RemovedOnSignal(const std::string& path);
    ~RemovedOnSignal();
    RemovedOnSignal(const RemovedOnSignal&) = delete;
    RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

private:
    int slot_;
};

// A folder that files are written into by relative names that can never
// reach outside it: each name is given as its components (no "", ".",
// ".." or "/" in one), folders are made and entered one by one without
// following any symbolic link found inside, and each file is written whole
// beside its name and renamed into place (a link standing there is
// replaced, never followed).
class ConfinedFolder {
public:
    // Takes the bytes of a file; false when they could not be taken.
    using Sink = std::function<bool(const void* data, std::size_t size)>;

    explicit ConfinedFolder(std::string root);
    ~ConfinedFolder();
    ConfinedFolder(const ConfinedFolder&) = delete;
    ConfinedFolder& operator=(const ConfinedFolder&) = delete;

    // Opens the root, making it (one level) when it is missing. Each call
    // answers false with the reason in error() on failure.
    bool open();
    bool makeFolder(const std::vector<std::string>& components);
    // `produce` is handed a sink for the file's bytes and answers false
    // when it fails itself (its reason is then its own; error() is empty).
    bool writeFile(const std::vector<std::string>& components, const std::function<bool(const Sink&)>& produce);

    const std::string& error() const { return error_; }

private:
    int enter(const std::vector<std::string>& components, std::size_t count);
    bool fail(const std::string& what);

    std::string root_;
    std::string error_;
    int rootFd_ = -1;
};

// Makes writes past the process's file size limit fail with an error
// instead of ending the process.
void reportOversizeWritesAsErrors();

}  // namespace zelplatform
