#include "zelplatform/output_files.h"

#include "zelplatform/random.h"
#include "system_message.h"
#include "wide_text.h"

#include <windows.h>

namespace zelplatform {

namespace {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool identify(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    std::wstring name;
    if (!utf8ToWide(path, name))
        return false;
    HANDLE h = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    return ok;
}

}  // namespace

bool sameFile(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION first{}, second{};
    if (!identify(a, first) || !identify(b, second))
        return false;
    return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

bool pathExists(const std::string& path) {
    std::wstring name;
    return utf8ToWide(path, name) && GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Links are resolved by the system when the file is opened.
std::string resolveWriteTarget(const std::string& path) { return path; }

std::string siblingTemporaryName(const std::string& target) {
    const std::string suffix = randomHex(8);
    if (suffix.empty())
        return std::string();
    const std::size_t slash = target.find_last_of("\\/");
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return folderOf(target) + "." + name + "." + suffix + ".tmp";
}

OutputKind outputKind(const std::string& target, std::string* reason) {
    std::wstring name;
    if (!utf8ToWide(target, name)) {
        if (reason)
            *reason = "is no name this system can take";
        return OutputKind::kRefused;
    }
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (reason)
            *reason = "is a directory";
        return OutputKind::kRefused;
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DEVICE)) {
        if (reason)
            *reason = "is a device";
        return OutputKind::kRefused;
    }
    return OutputKind::kReplaced;
}

std::string partialFileName(const std::string& target, std::string* error) {
    std::string reason;
    if (outputKind(target, &reason) == OutputKind::kRefused) {
        if (error)
            *error = reason;
        return std::string();
    }
    const std::string name = siblingTemporaryName(target);
    if (name.empty() && error)
        *error = "cannot choose a name for the new file";
    return name;
}

// No signal ends a process here: the writer's own clean-up removes a
// partial file on every path it returns by.
RemovedOnSignal::RemovedOnSignal(const std::string&) : slot_(-1) {}
RemovedOnSignal::~RemovedOnSignal() = default;

bool replaceWithFile(const std::string& temporary, const std::string& target, std::string* error) {
    std::wstring from, to;
    if (!utf8ToWide(temporary, from) || !utf8ToWide(target, to)) {
        if (error)
            *error = "cannot replace the file: the name does not convert";
        return false;
    }
    HANDLE h = CreateFileW(from.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        if (error)
            *error = "cannot reopen the new file: " + systemMessage(GetLastError());
        return false;
    }
    const bool flushed = FlushFileBuffers(h) != 0;
    const DWORD flushError = GetLastError();
    CloseHandle(h);
    if (!flushed) {
        if (error)
            *error = "cannot write the new file to the disk: " + systemMessage(flushError);
        return false;
    }
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        if (error)
            *error = "cannot replace the file: " + systemMessage(GetLastError());
        return false;
    }
    return true;
}

// Windows has no file size limit signal.
void reportOversizeWritesAsErrors() {}

}  // namespace zelplatform
