#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace zelplatform {

// Writes a file so that it appears whole or not at all: the bytes go to a
// new, exclusively created file beside the target, which is renamed over the
// target by commit(). Without a successful commit the partial file is
// removed and the target is left as it was.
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
    const std::string& temporaryPath() const { return temporaryPath_; }

private:
    struct Handle;

    bool fail(const std::string& what);
    void discard();

    std::string target_;
    Flush flush_;
    std::string temporaryPath_;
    std::string error_;
    std::unique_ptr<Handle> handle_;
};

}  // namespace zelplatform
