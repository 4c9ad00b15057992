#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace zelplatform {

// Files named by UTF-8 paths. Each backend converts the name to what its
// file API takes.

// Opens a file with an fopen mode; null on failure, and for a directory.
std::FILE* openFile(const std::string& utf8Path, const char* mode);

// The size of an open file as the file system reports it.
bool fileSize(std::FILE* file, uint64_t* size);

// 64-bit positioning of an open file. tellFile answers -1 on failure.
bool seekFile(std::FILE* file, int64_t offset, int origin);
int64_t tellFile(std::FILE* file);

bool removeFile(const std::string& utf8Path);

// Creates a new, empty file that only its owner may read or write, with a
// name that begins with `prefix` and that nobody else can predict, in the
// user's temporary folder. Answers its path, or an empty string on failure.
std::string createTemporaryFile(const std::string& prefix);

// Why `utf8Path` cannot be opened for reading, in the system's words ("No
// such file or directory", "Permission denied", "is a directory"); empty
// when it can be.
std::string whyUnreadable(const std::string& utf8Path);
// Why no new file can be made at `utf8Path` (its folder is missing, is no
// folder or may not be written); empty when nothing speaks against it.
std::string whyUncreatable(const std::string& utf8Path);

}  // namespace zelplatform
