#include "tessa/correlation/c_locale.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <string>

#include "zelplatform/files.h"
#include "zelplatform/replacing_file.h"
#endif

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace Tessa {

namespace {

#ifdef _WIN32
// Switches this thread to the C locale for one call: the run time's
// locale is made per thread first, so that other threads keep theirs.
class CLocaleScope {
 public:
  CLocaleScope() : perThread_(_configthreadlocale(_ENABLE_PER_THREAD_LOCALE)) {
    if (const char* current = setlocale(LC_ALL, nullptr)) previous_ = current;
    setlocale(LC_ALL, "C");
  }
  ~CLocaleScope() {
    if (!previous_.empty()) setlocale(LC_ALL, previous_.c_str());
    if (perThread_ != -1) _configthreadlocale(perThread_);
  }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  int perThread_;
  std::string previous_;
};
#else
// Switches this thread to the C locale for one call.
class CLocaleScope {
 public:
  CLocaleScope() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    previous_ = c ? uselocale(c) : nullptr;
  }
  ~CLocaleScope() {
    if (previous_) uselocale(previous_);
  }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t previous_;
};
#endif

}  // namespace

std::string formatInCLocale(const char* format, ...) {
  CLocaleScope scope;
  char text[256];
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  if (n < 0) return std::string();
  return std::string(text, size_t(n) < sizeof text ? size_t(n) : sizeof text - 1);
}

int scanInCLocale(const char* text, const char* format, ...) {
  CLocaleScope scope;
  va_list ap;
  va_start(ap, format);
  int n = std::vsscanf(text, format, ap);
  va_end(ap);
  return n;
}

#ifdef _WIN32
// Names are UTF-8, opened by wide name through the platform layer.
bool readSmallFile(const std::string& path, int64_t maxBytes, std::string& out) {
  std::FILE* file = zelplatform::openFile(path, "rb");
  if (!file) return false;
  uint64_t size = 0;
  bool ok = zelplatform::fileSize(file, &size) && maxBytes >= 0 && size <= uint64_t(maxBytes);
  if (ok) {
    out.assign(size_t(size), '\0');
    ok = std::fread(&out[0], 1, out.size(), file) == out.size();
  }
  std::fclose(file);
  return ok;
}

bool writeFileAtomically(const std::string& path, const std::string& bytes, bool& created) {
  zelplatform::ReplacingFile file(path);
  created = file.open();
  return created && file.write(bytes.data(), bytes.size()) && file.commit();
}
#else
bool readSmallFile(const std::string& path, int64_t maxBytes, std::string& out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= maxBytes;
  if (ok) {
    out.assign(size_t(st.st_size), '\0');
    size_t got = 0;
    while (got < out.size()) {
      ssize_t n = ::read(fd, &out[got], out.size() - got);
      if (n <= 0) break;
      got += size_t(n);
    }
    ok = got == out.size();
  }
  ::close(fd);
  return ok;
}

bool writeFileAtomically(const std::string& path, const std::string& bytes, bool& created) {
  std::string temp = path + ".XXXXXX";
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
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(name.data(), path.c_str()) == 0;
  if (!ok) ::unlink(name.data());
  return ok;
}

#endif

}  // namespace Tessa
