#include "zelplatform/file_state.h"

#include "wide_text.h"

#include <windows.h>

#include <vector>

namespace zelplatform {

namespace {

// 100-nanosecond ticks since 1601 to nanoseconds since 1970.
int64_t unixNanoseconds(const FILETIME& time) {
    const uint64_t ticks = (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return (int64_t(ticks) - 116444736000000000LL) * 100;
}

}  // namespace

FileState fileState(const std::string& path) {
    FileState state;
    std::wstring name;
    if (path.empty() || !utf8ToWide(path, name))
        return state;
    HANDLE h = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return state;
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = GetFileInformationByHandle(h, &info) != 0;
    const DWORD type = GetFileType(h);
    CloseHandle(h);
    if (!known)
        return state;
    state.exists = true;
    state.regular = type == FILE_TYPE_DISK && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    state.size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    state.writeTime = unixNanoseconds(info.ftLastWriteTime);
    state.device = info.dwVolumeSerialNumber;
    state.inode = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return state;
}

int64_t fileClockNow() {
    // The clock the file system stamps write times from.
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return unixNanoseconds(now);
}

std::string absolutePath(const std::string& path) {
    std::wstring name;
    if (!utf8ToWide(path, name))
        return std::string();
    const DWORD needed = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return std::string();
    std::vector<wchar_t> full(needed);
    const DWORD n = GetFullPathNameW(name.c_str(), needed, full.data(), nullptr);
    std::string out;
    if (n == 0 || n >= needed || !wideToUtf8(std::wstring_view(full.data(), n), out))
        return std::string();
    return out;
}

}  // namespace zelplatform
