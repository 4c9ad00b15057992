#include "zelplatform/plain_files.h"

#include "zelplatform/replacing_file.h"
#include "zelplatform/runtime_files.h"
#include "wide_text.h"

#include <windows.h>

namespace zelplatform {

namespace {

// A regular file opened for reading by wide name; pipes and devices are
// refused rather than waited on.
HANDLE openRegularForReading(const std::string& utf8Path) {
  std::wstring name;
  if (utf8Path.empty() || !utf8ToWide(utf8Path, name)) return INVALID_HANDLE_VALUE;
  HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return h;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(h);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

}  // namespace

bool isReadableFile(const std::string& utf8Path) {
  HANDLE h = openRegularForReading(utf8Path);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

int64_t regularFileSize(const std::string& utf8Path) {
  std::wstring name;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (utf8Path.empty() || !utf8ToWide(utf8Path, name) ||
      !GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
    return -1;
  return int64_t((uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

bool readWholeFile(const std::string& utf8Path, int64_t maxBytes, std::string& out) {
  HANDLE h = openRegularForReading(utf8Path);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  bool ok = GetFileSizeEx(h, &size) && size.QuadPart >= 0 && size.QuadPart <= maxBytes;
  if (ok) {
    out.assign(size_t(size.QuadPart), '\0');
    size_t got = 0;
    while (got < out.size()) {
      const size_t left = out.size() - got;
      DWORD n = 0;
      if (!ReadFile(h, &out[got], DWORD(left > 0x40000000 ? 0x40000000 : left), &n, nullptr) || n == 0) break;
      got += n;
    }
    ok = got == out.size();
  }
  CloseHandle(h);
  return ok;
}

bool replaceWholeFile(const std::string& utf8Path, const std::string& bytes, bool& created) {
  created = false;
  if (utf8Path.empty()) return false;
  ReplacingFile file(utf8Path);
  created = file.open();
  return created && file.write(bytes.data(), bytes.size()) && file.commit();
}

int createFileExclusiveForUpdate(const std::string& utf8Path) {
  // The runtime files' exclusive creation opens for reading and writing.
  return createFileExclusive(utf8Path);
}

}  // namespace zelplatform
