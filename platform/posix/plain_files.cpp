/*
 * Plain file operations that report failure through their return value, without a message; each
 * refuses an empty path. Reading takes regular files up to a size limit, and replacing writes a
 * temporary file beside the target and renames it.
 */
#include "zelplatform/plain_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace zelplatform {

bool isReadableFile(const std::string& utf8Path) {
  return !utf8Path.empty() && ::access(utf8Path.c_str(), R_OK) == 0;
}

int64_t regularFileSize(const std::string& utf8Path) {
  struct stat st;
  if (utf8Path.empty() || ::stat(utf8Path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool readWholeFile(const std::string& utf8Path, int64_t maxBytes, std::string& out) {
  if (utf8Path.empty()) return false;
  // Non-blocking, so that a FIFO is refused instead of waited on.
  int fd = ::open(utf8Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  // The size is checked before anything is allocated, and a refused file leaves out untouched.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= maxBytes;
  if (ok) {
    out.assign(size_t(st.st_size), '\0');
    size_t got = 0;
    while (got < out.size()) {
      ssize_t n = ::read(fd, &out[got], out.size() - got);
      // A file that shrank meanwhile ends the loop early, and the call then fails.
      if (n <= 0) break;
      got += size_t(n);
    }
    ok = got == out.size();
  }
  ::close(fd);
  return ok;
}

bool replaceWholeFile(const std::string& utf8Path, const std::string& bytes, bool& created) {
  created = false;
  if (utf8Path.empty()) return false;
  std::string temp = utf8Path + ".XXXXXX";
  // mkstemp writes the chosen name over the X characters, so it needs a writable, terminated
  // buffer.
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  created = fd >= 0;
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  bool ok = done == bytes.size();
  ::fchmod(fd, 0644);
  // close stands first in the condition so that it runs even after a failed write.
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(name.data(), utf8Path.c_str()) == 0;
  if (!ok) ::unlink(name.data());
  return ok;
}

int createFileExclusiveForUpdate(const std::string& utf8Path) {
  if (utf8Path.empty()) return -1;
  int fd = ::open(utf8Path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  return fd < 0 ? -1 : fd;
}

}  // namespace zelplatform
