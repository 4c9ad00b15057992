/*
 * Builds the new contents in a temporary file beside the target and moves it into place at the
 * end, so the target keeps its old contents until then. The calls go open, write as often as
 * needed, then commit. handle_->file and temporaryPath_ record what exists at the moment, and
 * discard clears both. Apart from a call without an open file, failures go through fail, which
 * drops the temporary file, so the work has to start again with open.
 */
#include "zelplatform/replacing_file.h"

#include "zelplatform/random.h"
#include "system_message.h"
#include "wide_text.h"

#include <windows.h>

namespace zelplatform {

struct ReplacingFile::Handle {
    HANDLE file = INVALID_HANDLE_VALUE;
};

ReplacingFile::ReplacingFile(std::string target, Flush flush)
    : target_(std::move(target)), flush_(flush), handle_(new Handle) {}

ReplacingFile::~ReplacingFile() { discard(); }

bool ReplacingFile::fail(const std::string& what) {
    // The error code is read first, because the system calls in discard can overwrite it.
    error_ = what + ": " + systemMessage(GetLastError());
    discard();
    return false;
}

void ReplacingFile::discard() {
    // The handle was opened without sharing, so it has to be closed before the file can be
    // deleted.
    if (handle_->file != INVALID_HANDLE_VALUE) {
        CloseHandle(handle_->file);
        handle_->file = INVALID_HANDLE_VALUE;
    }
    if (!temporaryPath_.empty()) {
        std::wstring name;
        if (utf8ToWide(temporaryPath_, name))
            DeleteFileW(name.c_str());
        temporaryPath_.clear();
    }
}

bool ReplacingFile::open() {
    discard();
    // Staying in the target's folder lets the final move be a rename. "a\b.txt" gives the folder
    // "a\" and the name "b.txt".
    const std::size_t slash = target_.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string candidate = folder + "." + name + "." + randomHex(8) + ".tmp";
        std::wstring wide;
        if (!utf8ToWide(candidate, wide)) {
            SetLastError(ERROR_INVALID_NAME);
            return fail("cannot create a file beside it");
        }
        // CREATE_NEW refuses a name that exists, so no other file is overwritten. Only that
        // refusal leads to another random name.
        HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            handle_->file = h;
            temporaryPath_ = candidate;
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            return fail("cannot create a file beside it");
    }
    return fail("cannot create a file beside it");
}

bool ReplacingFile::write(const void* data, std::size_t size) {
    if (handle_->file == INVALID_HANDLE_VALUE) {
        error_ = "not open";
        return false;
    }
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // WriteFile counts in 32 bits, so large data goes in pieces: 2.5 GiB is sent as 1, 1 and
        // 0.5 GiB.
        const DWORD chunk = size > 0x40000000u ? 0x40000000u : DWORD(size);
        DWORD n = 0;
        if (!WriteFile(handle_->file, p, chunk, &n, nullptr) || n == 0)
            return fail("cannot write");
        p += n;
        size -= n;
    }
    return true;
}

bool ReplacingFile::commit() {
    if (handle_->file == INVALID_HANDLE_VALUE) {
        error_ = "not open";
        return false;
    }
    if (flush_ == Flush::kToDisk && !FlushFileBuffers(handle_->file))
        return fail("cannot write");
    HANDLE h = handle_->file;
    // Cleared before the close, so that discard does not close the same handle again if the close
    // fails.
    handle_->file = INVALID_HANDLE_VALUE;
    if (!CloseHandle(h))
        return fail("cannot write");
    std::wstring from, to;
    if (!utf8ToWide(temporaryPath_, from) || !utf8ToWide(target_, to)) {
        SetLastError(ERROR_INVALID_NAME);
        return fail("cannot replace it");
    }
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail("cannot replace it");
    // The move has used up the temporary name, so the destructor's discard must find nothing to
    // delete.
    temporaryPath_.clear();
    return true;
}

}  // namespace zelplatform
