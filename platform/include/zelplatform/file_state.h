#pragma once

// What a file looks like now, for code that waits for another program to
// write it: its size in all 64 bits, its write time and its identity.

#include <cstdint>
#include <string>

namespace zelplatform {

struct FileState {
    bool exists = false;
    bool regular = false;
    uint64_t size = 0;
    int64_t writeTime = 0;  // nanoseconds since 1970, UTC
    uint64_t device = 0;
    uint64_t inode = 0;

    bool operator==(const FileState& other) const {
        return exists == other.exists && regular == other.regular && size == other.size &&
               writeTime == other.writeTime && device == other.device && inode == other.inode;
    }
    bool operator!=(const FileState& other) const { return !(*this == other); }
};

// Links are followed; a missing file has exists false.
FileState fileState(const std::string& path);

// Now, on the clock that stamps file write times (which may run behind the
// precise clock by a tick), so that a file written after this call is never
// older than it.
int64_t fileClockNow();

// The path made absolute against the working folder; unchanged when it
// already is, empty when the working folder cannot be read.
std::string absolutePath(const std::string& path);

}  // namespace zelplatform
