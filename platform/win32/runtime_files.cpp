/*
 * Gives files small integer handles and reads and writes them at explicit offsets, and also
 * reports on volumes. The opening functions pass a system handle through adopt into one shared
 * table; later calls look the number up there, and closeFile takes it out before closing. The
 * table's lock covers the lookup but not the file operation after it, so a file must not be closed
 * while another thread still uses its number.
 */
#include "zelplatform/runtime_files.h"

#include "zelplatform/random.h"
#include "wide_text.h"

#include <windows.h>

#include <mutex>
#include <vector>

namespace zelplatform {

namespace {

// The layer's handles are small numbers: slots of a table of the system's
// file handles.
class HandleTable {
public:
    // Fills the lowest free slot before growing. With 0, 1 and 2 open, closing 1 makes the next
    // file 1 again, so a number must not be kept after its file is closed.
    int add(HANDLE h) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i] == INVALID_HANDLE_VALUE) {
                slots_[i] = h;
                return int(i);
            }
        slots_.push_back(h);
        return int(slots_.size() - 1);
    }
    // A negative, too large or closed number gives INVALID_HANDLE_VALUE, which the callers test
    // for.
    HANDLE get(int handle) {
        std::lock_guard<std::mutex> lock(mutex_);
        return handle >= 0 && std::size_t(handle) < slots_.size() ? slots_[std::size_t(handle)]
                                                                  : INVALID_HANDLE_VALUE;
    }
    // Reads and empties the slot under one lock, so when two threads close the same number only
    // one of them gets the handle.
    HANDLE take(int handle) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (handle < 0 || std::size_t(handle) >= slots_.size())
            return INVALID_HANDLE_VALUE;
        HANDLE h = slots_[std::size_t(handle)];
        slots_[std::size_t(handle)] = INVALID_HANDLE_VALUE;
        return h;
    }

private:
    std::mutex mutex_;
    std::vector<HANDLE> slots_;
};

HandleTable& table() {
    static HandleTable* handles = new HandleTable;  // outlives static destructors
    return *handles;
}

// Owns h from here on: if the table cannot take it, it is closed rather than leaked. An invalid
// handle becomes -1, so callers can pass the result of CreateFileW straight in.
int adopt(HANDLE h) {
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    try {
        return table().add(h);
    } catch (...) {
        CloseHandle(h);
        return -1;
    }
}

FileError errorKind(DWORD e) {
    switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    // A malformed name counts as not found, the same answer createPrivatePageFile gives for a name
    // that does not convert.
    case ERROR_INVALID_NAME:
        return FileError::kNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return FileError::kAccessDenied;
    case ERROR_WRITE_PROTECT:
        return FileError::kWriteProtected;
    default:
        return FileError::kOther;
    }
}

// Accepts both kinds of slash and drops the last one: "a\b/c" gives "a\b". A bare name gives ".",
// the current folder.
std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

int openFileForReading(const std::string& path) {
    std::wstring name;
    if (path.empty() || !utf8ToWide(path, name))
        return -1;
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    // Only files on a disk: pipes and devices have no positioned reads.
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // The handle is not in the table yet, so refusing the file means closing it here.
        CloseHandle(h);
        return -1;
    }
    return adopt(h);
}

// Fails if the path already exists. The share mode of 0 keeps others from opening the file until
// it is closed.
int createFileExclusive(const std::string& path) {
    std::wstring name;
    if (path.empty() || !utf8ToWide(path, name))
        return -1;
    return adopt(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
}

int createPrivatePageFile(const std::string& nameHint, FileError& error) {
    error = FileError::kNone;
    if (nameHint.empty()) {
        error = FileError::kNotFound;
        return -1;
    }
    // Only a name collision leads to another attempt; other errors go back at once through
    // errorKind. Sixteen collisions in a row end as kOther.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string suffix = randomHex(6);
        // Without random digits each attempt would ask for the same name.
        if (suffix.empty()) {
            error = FileError::kOther;
            return -1;
        }
        const std::string path = nameHint + ".page-" + suffix;
        std::wstring name;
        if (!utf8ToWide(path, name)) {
            error = FileError::kNotFound;
            return -1;
        }
        // Deleted by the system when the handle closes, as an unlinked file
        // disappears elsewhere.
        HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            return adopt(h);
        const DWORD e = GetLastError();
        if (e != ERROR_FILE_EXISTS && e != ERROR_ALREADY_EXISTS) {
            error = errorKind(e);
            return -1;
        }
    }
    error = FileError::kOther;
    return -1;
}

int64_t fileLength(int handle) {
    LARGE_INTEGER size;
    HANDLE h = table().get(handle);
    if (h == INVALID_HANDLE_VALUE || !GetFileSizeEx(h, &size))
        return -1;
    return size.QuadPart;
}

// SetEndOfFile cuts or extends the file at its current position, so the position is moved first.
// This does not disturb readAt and writeAt, which pass their own offsets. The result is the length
// the system reports afterwards.
int64_t setFileLength(int handle, int64_t size) {
    HANDLE h = table().get(handle);
    if (size < 0 || h == INVALID_HANDLE_VALUE)
        return -1;
    LARGE_INTEGER to;
    to.QuadPart = size;
    if (!SetFilePointerEx(h, to, nullptr, FILE_BEGIN) || !SetEndOfFile(h))
        return -1;
    return fileLength(handle);
}

// Reports kDone only when all count bytes have arrived; a short read just continues from where it
// stopped. Asking for 10 bytes at offset 95 of a 100-byte file reads 5, then meets the end at 100
// and returns kEndOfFile with those 5 bytes in the buffer. A count of 0 is kDone at once.
TransferStatus readAt(int handle, void* buffer, int64_t count, int64_t offset) {
    HANDLE h = table().get(handle);
    if (h == INVALID_HANDLE_VALUE || count < 0 || offset < 0)
        return TransferStatus::kFailed;
    auto* p = static_cast<char*>(buffer);
    while (count > 0) {
        OVERLAPPED at{};
        // The 64-bit offset travels in two halves: 0x100000005 becomes Offset 5 and OffsetHigh 1.
        at.Offset = DWORD(uint64_t(offset) & 0xFFFFFFFFu);
        at.OffsetHigh = DWORD(uint64_t(offset) >> 32);
        const DWORD chunk = count > 0x40000000 ? 0x40000000 : DWORD(count);
        DWORD n = 0;
        // When a position is given, a read at the end fails with ERROR_HANDLE_EOF; a successful
        // read of 0 bytes is treated the same way.
        if (!ReadFile(h, p, chunk, &n, &at))
            return GetLastError() == ERROR_HANDLE_EOF ? TransferStatus::kEndOfFile : TransferStatus::kFailed;
        if (n == 0)
            return TransferStatus::kEndOfFile;
        p += n;
        count -= n;
        offset += n;
    }
    return TransferStatus::kDone;
}

// Writes everything or reports a failure, but pieces written before the failure stay in the file.
// The system has two codes for a full disk, and both become kDiskFull.
TransferStatus writeAt(int handle, const void* buffer, int64_t count, int64_t offset) {
    HANDLE h = table().get(handle);
    if (h == INVALID_HANDLE_VALUE || count < 0 || offset < 0)
        return TransferStatus::kFailed;
    const auto* p = static_cast<const char*>(buffer);
    while (count > 0) {
        OVERLAPPED at{};
        at.Offset = DWORD(uint64_t(offset) & 0xFFFFFFFFu);
        at.OffsetHigh = DWORD(uint64_t(offset) >> 32);
        const DWORD chunk = count > 0x40000000 ? 0x40000000 : DWORD(count);
        DWORD n = 0;
        if (!WriteFile(h, p, chunk, &n, &at)) {
            const DWORD e = GetLastError();
            return e == ERROR_DISK_FULL || e == ERROR_HANDLE_DISK_FULL ? TransferStatus::kDiskFull
                                                                       : TransferStatus::kFailed;
        }
        // No progress counts as a failure, since the loop would otherwise never end.
        if (n == 0)
            return TransferStatus::kFailed;
        p += n;
        count -= n;
        offset += n;
    }
    return TransferStatus::kDone;
}

void closeFile(int handle) {
    HANDLE h = table().take(handle);
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
}

// known is set only once both the volume's root and its free space have been obtained.
VolumeInfo volumeInfo(const std::string& path) {
    VolumeInfo info;
    std::wstring dir;
    if (!utf8ToWide(directoryOf(path), dir))
        return info;
    wchar_t root[MAX_PATH + 1];
    if (!GetVolumePathNameW(dir.c_str(), root, MAX_PATH + 1))
        return info;
    ULARGE_INTEGER available;
    if (!GetDiskFreeSpaceExW(dir.c_str(), &available, nullptr, nullptr))
        return info;
    // Starts empty so that the comparison below has a terminated string even if the query writes
    // nothing; fat is then false.
    wchar_t system[MAX_PATH + 1] = L"";
    GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, nullptr, system, MAX_PATH + 1);
    info.known = true;
    // Three characters cover "FAT", "FAT16" and "FAT32" while leaving out "exFAT" and "NTFS".
    info.fat = std::wstring_view(system).substr(0, 3) == L"FAT";
    // This is the space open to the calling user, which a quota can make smaller than the free
    // space on the disk. It is capped to fit the signed field.
    info.freeBytes = available.QuadPart > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(available.QuadPart);
    return info;
}

}  // namespace zelplatform
