#pragma once
// Small whole-file operations by UTF-8 name, for the imaging library's
// companion files and codecs: checks, whole reads and writes, and
// exclusive creation for libraries that read back what they write.

#include <cstdint>
#include <string>

namespace zelplatform {

// Whether the path names an existing file this process may read.
bool isReadableFile(const std::string& utf8Path);

// The size of a regular file, or -1 (missing, or not a regular file).
int64_t regularFileSize(const std::string& utf8Path);

// Reads a whole regular file of at most `maxBytes` bytes; false when it is
// missing, larger, not regular or unreadable.
bool readWholeFile(const std::string& utf8Path, int64_t maxBytes, std::string& out);

// Writes `bytes` to a fresh file beside `utf8Path` (readable by all,
// writable by its owner) and renames it onto the path; false, with nothing
// left behind, on any failure. `created` tells whether the fresh file could
// be made at all.
bool replaceWholeFile(const std::string& utf8Path, const std::string& bytes, bool& created);

// Creates a new file for reading and writing, owner read/write only;
// fails (-1) when the path exists, including as a symbolic link. The
// handle is a runtime_files.h handle (closeFile closes it).
int createFileExclusiveForUpdate(const std::string& utf8Path);

}  // namespace zelplatform
