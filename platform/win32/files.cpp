#include "zelplatform/files.h"

#include "zelplatform/random.h"
#include "zelplatform/temp_folder.h"
#include "wide_text.h"

#include <windows.h>

#include <io.h>
#include <sys/stat.h>

namespace zelplatform {

std::FILE* openFile(const std::string& utf8Path, const char* mode) {
    std::wstring name, wideMode;
    if (utf8Path.empty() || !mode || !utf8ToWide(utf8Path, name) || !utf8ToWide(mode, wideMode))
        return nullptr;
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return nullptr;
    return _wfopen(name.c_str(), wideMode.c_str());
}

bool fileSize(std::FILE* file, uint64_t* size) {
    if (!file)
        return false;
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    LARGE_INTEGER length;
    if (handle == INVALID_HANDLE_VALUE || !GetFileSizeEx(handle, &length) || length.QuadPart < 0)
        return false;
    *size = static_cast<uint64_t>(length.QuadPart);
    return true;
}

bool seekFile(std::FILE* file, int64_t offset, int origin) {
    return file && _fseeki64(file, offset, origin) == 0;
}

int64_t tellFile(std::FILE* file) { return file ? _ftelli64(file) : -1; }

bool removeFile(const std::string& utf8Path) {
    std::wstring name;
    return !utf8Path.empty() && utf8ToWide(utf8Path, name) && DeleteFileW(name.c_str()) != 0;
}

std::string createTemporaryFile(const std::string& prefix) {
    const std::string folder = temporaryFolder();
    if (folder.empty())
        return std::string();
    std::string base = folder;
    // The prefix names the file only; it never picks another folder.
    for (char c : prefix)
        base += (c == '/' || c == '\\' || c == ':' || c == '\0') ? '_' : c;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string suffix = randomHex(6);
        if (suffix.empty())
            return std::string();
        const std::string path = base + suffix;
        std::wstring name;
        if (!utf8ToWide(path, name))
            return std::string();
        // CREATE_NEW: an existing file or link of that name is never opened.
        HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            return path;
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            return std::string();
    }
    return std::string();
}

namespace {

// The system's reason for the last failure, as the POSIX backend's words.
std::string reasonOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return "No such file or directory";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return "Permission denied";
    default:
        return "Input/output error";
    }
}

}  // namespace

std::string whyUnreadable(const std::string& utf8Path) {
    std::wstring name;
    if (utf8Path.empty() || !utf8ToWide(utf8Path, name))
        return "No such file or directory";
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return reasonOf(GetLastError());
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return "is a directory";
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return reasonOf(GetLastError());
    const bool disk = GetFileType(h) == FILE_TYPE_DISK;
    CloseHandle(h);
    return disk ? std::string() : "is not a file that can be read by seeking";
}

std::string whyUncreatable(const std::string& utf8Path) {
    const std::size_t slash = utf8Path.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? "." : utf8Path.substr(0, slash == 0 ? 1 : slash);
    std::wstring name;
    if (!utf8ToWide(folder, name))
        return "No such file or directory";
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return reasonOf(GetLastError());
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return "Not a directory";
    return std::string();
}

}  // namespace zelplatform
