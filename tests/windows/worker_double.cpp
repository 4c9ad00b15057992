// A worker for the contained run's tests: the first byte of its request
// says what it does.
//   e  echoes the rest of the request and exits 0
//   f  exits 1 (the work failed)
//   a  aborts
//   c  writes through a null pointer
//   h  hangs, beside a copy of itself that hangs too
//   l  starts a copy of itself that hangs holding its standard output,
//      then answers "left" and exits 0
//   m  takes memory step by step, touching every page, until an
//      allocation fails (then it exits 1); at kMemoryCap it hangs instead
//   b  writes far more than any caller takes
//   t  leaves a file in its temporary folder and answers with the folder
// After a, c, h or m the rest of the request may name a file that the
// double holds open, shared with no one, until it ends; the copy of h and
// l holds that name with ".copy" added. The caller can then tell that no
// worker is left by removing the files.
// Serving the component in place of ZELThumbnailWorker.exe, it takes its
// first byte from the environment variable ZEL_WORKER_DOUBLE instead.

#include "zelplatform/worker_process.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

// Past the component's own bound (the decoded picture, the finished one and
// working room: 1.25 GiB) but never a danger to the machine.
constexpr std::size_t kMemoryCap = std::size_t(1536) << 20;
constexpr std::size_t kMemoryStep = std::size_t(4) << 20;

[[noreturn]] void hang() {
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

std::wstring wideName(const std::string& utf8) {
    std::wstring wide(utf8.size() + 1, L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), &wide[0],
                                      int(wide.size()));
    wide.resize(n > 0 ? std::size_t(n) : 0);
    return wide;
}

// Opens `utf8Path` for writing, shared with no one, for the rest of the
// process's life; false when it cannot.
bool holdFile(const std::string& utf8Path) {
    if (utf8Path.empty())
        return true;
    const std::wstring path = wideName(utf8Path);
    return !path.empty() && CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                        nullptr) != INVALID_HANDLE_VALUE;
}

// Starts this program again to hang holding `heldFile` (and this one's
// handles, with `inherit`), and waits until it holds it, so that the
// caller's time limit finds both running.
bool startHangingCopy(const std::string& heldFile, bool inherit) {
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --hang-holding";
    const std::wstring held = wideName(heldFile);
    if (held.empty() || !SetEnvironmentVariableW(L"ZEL_WORKER_DOUBLE_HOLD", held.c_str()))
        return false;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (inherit) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    }
    if (!CreateProcessW(self, &commandLine[0], nullptr, nullptr, inherit, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    for (int i = 0; i < 500; ++i) {
        if (GetFileAttributesW(held.c_str()) != INVALID_FILE_ATTRIBUTES)
            return true;
        Sleep(10);
    }
    return false;
}

int takeMemory() {
    std::vector<char*> blocks;
    for (std::size_t taken = 0; taken < kMemoryCap; taken += kMemoryStep) {
        char* block = new (std::nothrow) char[kMemoryStep];
        if (!block)
            return 1;
        std::memset(block, 1, kMemoryStep);
        blocks.push_back(block);
        Sleep(1);  // a step at a time, so that a watching caller sees each
    }
    hang();  // a limit that did not hold shows as a time out
}

}  // namespace

int main(int argc, char** argv) {
    zelplatform::endWorkerOnFaults();
    if (argc == 2 && std::strcmp(argv[1], "--hang-holding") == 0) {
        wchar_t held[MAX_PATH];
        const DWORD length = GetEnvironmentVariableW(L"ZEL_WORKER_DOUBLE_HOLD", held, MAX_PATH);
        if (length == 0 || length >= MAX_PATH ||
            CreateFileW(held, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr) ==
                INVALID_HANDLE_VALUE)
            return 1;
        hang();
    }
    std::vector<std::uint8_t> request;
    if (!zelplatform::readWorkerRequest(request, 1 << 20) || request.empty())
        return 1;
    if (const char* mode = std::getenv("ZEL_WORKER_DOUBLE"))
        request.assign(mode, mode + std::strlen(mode));
    if (request.empty())
        return 1;
    const std::string rest(request.begin() + 1, request.end());
    switch (request[0]) {
    case 'e':
        return zelplatform::writeWorkerAnswer(request.data() + 1, request.size() - 1) ? 0 : 1;
    case 'a':
        if (!holdFile(rest))
            return 1;
        std::abort();
    case 'c':
        if (!holdFile(rest))
            return 1;
        {
            volatile int* volatile nowhere = nullptr;
            *nowhere = 1;
        }
        return 0;
    case 'h':
        if (!holdFile(rest) || (!rest.empty() && !startHangingCopy(rest + ".copy", false)))
            return 1;
        hang();
    case 'l':
        if (rest.empty() || !startHangingCopy(rest + ".copy", true))
            return 1;
        return zelplatform::writeWorkerAnswer("left", 4) ? 0 : 1;
    case 'm':
        if (!holdFile(rest))
            return 1;
        return takeMemory();
    case 'b': {
        const std::vector<std::uint8_t> chunk(1 << 20, 'x');
        for (int i = 0; i < 64; ++i)
            if (!zelplatform::writeWorkerAnswer(chunk.data(), chunk.size()))
                return 1;
        return 0;
    }
    case 't': {
        const char* folder = std::getenv("TMP");
        if (!folder)
            return 1;
        const std::string name = std::string(folder) + "\\left-behind.tmp";
        std::FILE* file = std::fopen(name.c_str(), "wb");
        if (!file)
            return 1;
        std::fclose(file);
        return zelplatform::writeWorkerAnswer(folder, std::strlen(folder)) ? 0 : 1;
    }
    default:
        return 1;
    }
}
