#pragma once
// Files for the imaging library's run time: plain reads of image files,
// exclusive creation, and private page files with positioned transfers.
// Handles are small non-negative numbers; -1 means none.

#include <cstdint>
#include <string>

namespace zelplatform {

enum class FileError { kNone, kNotFound, kAccessDenied, kWriteProtected, kOther };

// Opens an existing file for reading; -1 when it cannot be opened.
int openFileForReading(const std::string& path);

// Creates a new file for writing, owner read/write only; fails (-1) when
// the path exists, including as a dangling symbolic link.
int createFileExclusive(const std::string& path);

// Creates a private page file beside `nameHint`: a fresh, unique,
// owner-only file in the hint's directory, removed from the directory at
// once so that it disappears when closed. The hint's own file is never
// opened, so a name that someone else prepared cannot redirect it.
int createPrivatePageFile(const std::string& nameHint, FileError& error);

// The file's current size, or -1.
int64_t fileLength(int handle);

// Moves the end of the file; answers the size afterwards (-1 on failure).
int64_t setFileLength(int handle, int64_t size);

enum class TransferStatus { kDone, kEndOfFile, kDiskFull, kFailed };

// Transfers exactly `count` bytes at `offset`, retrying short transfers.
TransferStatus readAt(int handle, void* buffer, int64_t count, int64_t offset);
TransferStatus writeAt(int handle, const void* buffer, int64_t count, int64_t offset);

void closeFile(int handle);

// What the volume holding `path` (or its directory) offers a page file.
struct VolumeInfo {
  bool known = false;
  bool fat = false;        // a FAT family file system (4 GiB files at most)
  int64_t freeBytes = -1;  // bytes available to this user
};
VolumeInfo volumeInfo(const std::string& path);

}  // namespace zelplatform
