#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace zelplatform {

// Writes a file so that it appears whole or not at all: the bytes go to a
// new, exclusively created file "NAME.zel-partial-XXXX" beside the target,
// which is renamed over the target by commit(). Without a successful commit,
// or when SIGINT, SIGTERM or SIGHUP ends the process, the partial file is
// removed and the target is left as it was. A symbolic link is followed and
// its target replaced; a character device or FIFO gets the bytes written
// into it at commit() (gathered meanwhile in the temporary folder); a
// directory, socket or block device is refused by open().
class ReplacingFile {
public:
    // Whether commit() waits for the bytes to reach the disk before the
    // rename. Files a user keeps are flushed; a cache entry that is made
    // again when lost (a thumbnail) need not pay for it.
    enum class Flush { kToDisk, kNone };

    explicit ReplacingFile(std::string target, Flush flush = Flush::kToDisk);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Each answers false on failure and leaves the reason in error().
    bool open();
    bool write(const void* data, std::size_t size);
    bool commit();

    const std::string& error() const { return error_; }
    // The file the bytes go to until commit(); a codec may also write it by
    // name.
    const std::string& temporaryPath() const { return temporaryPath_; }

private:
    struct Handle;

    bool fail(const std::string& what);
    void discard();

    std::string target_;
    std::string resolved_;
    Flush flush_;
    std::string temporaryPath_;
    std::string error_;
    std::unique_ptr<Handle> handle_;
};

}  // namespace zelplatform
