/*
 * File access for the runtime through plain descriptors: opening, creating, sizing, reading and
 * writing at explicit offsets, and querying the volume. The open functions return -1 on failure
 * and closeFile accepts that value. readAt and writeAt leave the descriptor's own position alone,
 * so each call has to carry its offset.
 */
#include "zelplatform/runtime_files.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <vector>

namespace zelplatform {

namespace {

constexpr long kMsdosMagic = 0x4d44;

FileError errorKind(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR: return FileError::kNotFound;
    case EACCES:
    case EPERM:
    case EBUSY: return FileError::kAccessDenied;
    case EROFS: return FileError::kWriteProtected;
    default: return FileError::kOther;
  }
}

// "file" gives ".", "/file" gives "/" and "/a/b" gives "/a", so the result can be passed to system
// calls even for a bare name.
std::string directoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

int openFileForReading(const std::string& path) {
  if (path.empty()) return -1;
  // Non-blocking, so that a FIFO is refused below instead of waiting for a
  // writer; regular files ignore the flag, which is cleared again.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// O_EXCL makes this fail if the name exists, even as a link; the new file is open to its owner
// only.
int createFileExclusive(const std::string& path) {
  if (path.empty()) return -1;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  return fd < 0 ? -1 : fd;
}

// The name is unlinked right after creation, so the file lives only as long as its descriptor is
// held and its space is freed without any cleanup.
int createPrivatePageFile(const std::string& nameHint, FileError& error) {
  error = FileError::kNone;
  if (nameHint.empty()) {
    error = FileError::kNotFound;
    return -1;
  }
  std::string pattern = nameHint + ".page-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkstemp creates the file with O_EXCL and mode 0600.
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    error = errorKind(errno);
    return -1;
  }
  ::unlink(name.data());
  return fd;
}

int64_t fileLength(int handle) {
  struct stat st;
  if (::fstat(handle, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

// Returns the length read back from the file rather than the one requested, or -1 on failure.
// Growing the file fills the new part with zeros.
int64_t setFileLength(int handle, int64_t size) {
  if (size < 0 || ::ftruncate(handle, static_cast<off_t>(size)) != 0) return -1;
  struct stat st;
  if (::fstat(handle, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

// On kEndOfFile or kFailed the front of the buffer may already hold data, and the number of bytes
// read is not reported. A count of zero or less is kDone at once.
TransferStatus readAt(int handle, void* buffer, int64_t count, int64_t offset) {
  auto* p = static_cast<char*>(buffer);
  while (count > 0) {
    ssize_t n = ::pread(handle, p, static_cast<size_t>(count), static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return TransferStatus::kFailed;
    }
    if (n == 0) return TransferStatus::kEndOfFile;
    p += n;
    count -= n;
    offset += n;
  }
  return TransferStatus::kDone;
}

TransferStatus writeAt(int handle, const void* buffer, int64_t count, int64_t offset) {
  const auto* p = static_cast<const char*>(buffer);
  while (count > 0) {
    ssize_t n = ::pwrite(handle, p, static_cast<size_t>(count), static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      // Exceeding a disk quota is reported like a full disk.
      return errno == ENOSPC || errno == EDQUOT ? TransferStatus::kDiskFull
                                                : TransferStatus::kFailed;
    }
    // Without this, a write that makes no progress would loop forever.
    if (n == 0) return TransferStatus::kFailed;
    p += n;
    count -= n;
    offset += n;
  }
  return TransferStatus::kDone;
}

void closeFile(int handle) {
  if (handle >= 0) ::close(handle);
}

VolumeInfo volumeInfo(const std::string& path) {
  VolumeInfo info;
  std::string dir = directoryOf(path);
  struct statvfs vfs;
  struct statfs fs;
  // If either query fails, the caller gets the default info, without known set.
  if (::statvfs(dir.c_str(), &vfs) != 0 || ::statfs(dir.c_str(), &fs) != 0) return info;
  info.known = true;
  info.fat = static_cast<long>(fs.f_type) == kMsdosMagic;
  // f_bavail counts blocks open to unprivileged users, in units of f_frsize.
  unsigned long long avail = static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize;
  // Capped so that a huge volume does not turn negative in the signed result.
  info.freeBytes = avail > static_cast<unsigned long long>(INT64_MAX) ? INT64_MAX
                                                                      : static_cast<int64_t>(avail);
  return info;
}

}  // namespace zelplatform
