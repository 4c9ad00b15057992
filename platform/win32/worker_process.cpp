#include "zelplatform/worker_process.h"

#include "zelplatform/random.h"
#include "zelplatform/temp_folder.h"
#include "owned_handle.h"
#include "wide_text.h"

#include <windows.h>
#include <psapi.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <thread>

namespace zelplatform {

namespace {

std::wstring quoted(const std::wstring& program) { return L"\"" + program + L"\""; }

// A folder of the worker's own for its temporary files (TMP and TEMP point
// there), removed with what is in it when the worker has ended: a worker
// that crashed or was stopped leaves nothing behind.
class WorkerFolder {
public:
    WorkerFolder() {
        unsigned char bytes[8];
        std::wstring base;
        if (!randomBytes(bytes, sizeof bytes) || !utf8ToWide(temporaryFolder(), base) || base.empty())
            return;
        static const wchar_t digits[] = L"0123456789abcdef";
        std::wstring name = base + L"zelworker-";
        for (unsigned char b : bytes) {
            name += digits[b >> 4];
            name += digits[b & 15];
        }
        if (CreateDirectoryW(name.c_str(), nullptr))
            path_ = name;
    }
    ~WorkerFolder() {
        if (path_.empty())
            return;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((path_ + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    DeleteFileW((path_ + L"\\" + found.cFileName).c_str());
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(path_.c_str());
    }
    WorkerFolder(const WorkerFolder&) = delete;
    WorkerFolder& operator=(const WorkerFolder&) = delete;
    const std::wstring& path() const { return path_; }

private:
    std::wstring path_;
};

// The caller's environment with TMP and TEMP naming `folder`, as a block
// of zero-terminated entries ending in an empty one.
std::vector<wchar_t> environmentWithTemporaryFolder(const std::wstring& folder) {
    std::vector<wchar_t> block;
    if (wchar_t* strings = GetEnvironmentStringsW()) {
        for (const wchar_t* entry = strings; *entry; entry += wcslen(entry) + 1) {
            const std::wstring_view view(entry);
            if (_wcsnicmp(entry, L"TMP=", 4) == 0 || _wcsnicmp(entry, L"TEMP=", 5) == 0)
                continue;
            block.insert(block.end(), view.begin(), view.end());
            block.push_back(L'\0');
        }
        FreeEnvironmentStringsW(strings);
    }
    for (const wchar_t* name : {L"TMP=", L"TEMP="}) {
        const std::wstring entry = name + folder;
        block.insert(block.end(), entry.begin(), entry.end());
        block.push_back(L'\0');
    }
    block.push_back(L'\0');
    return block;
}

// How often the caller looks at the worker's memory while it waits.
constexpr DWORD kMemoryPollMs = 4;

// The memory the worker has committed, or 0 when the system does not say.
// Windows counts committed pages in both figures; Wine leaves the private
// usage of another process at 0 and counts its touched anonymous pages as
// its page-file usage.
std::uint64_t committedBytes(HANDLE process) {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (!K32GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters))
        return 0;
    return std::max<std::uint64_t>(counters.PrivateUsage, counters.PagefileUsage);
}

enum class WaitEnd { Exited, TimedOut, OverMemory };

// Waits for the worker until the time limit. With a memory limit it wakes
// every few milliseconds to look at the worker's memory: the job applies
// the limit on Windows, but Wine does not, and a worker past it is ended
// here as the job would have ended its allocations.
WaitEnd waitForWorker(HANDLE process, std::chrono::milliseconds timeLimit, std::uint64_t maxMemoryBytes) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::max(timeLimit, std::chrono::milliseconds(0));
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const DWORD wait = left <= 0 ? 0 : left >= INFINITE ? INFINITE - 1 : DWORD(left);
        const DWORD step = maxMemoryBytes > 0 ? std::min(wait, kMemoryPollMs) : wait;
        const DWORD waited = WaitForSingleObject(process, step);
        if (waited == WAIT_OBJECT_0)
            return WaitEnd::Exited;
        if (maxMemoryBytes > 0 && committedBytes(process) > maxMemoryBytes)
            return WaitEnd::OverMemory;
        if (waited != WAIT_TIMEOUT || step == wait)
            return WaitEnd::TimedOut;
    }
}

}  // namespace

ContainedResult runWorker(const std::string& program, const std::vector<std::uint8_t>& request,
                          std::chrono::milliseconds timeLimit, std::size_t maxOutputBytes,
                          std::uint64_t maxMemoryBytes) {
    ContainedResult result;
    std::wstring path;
    if (program.empty() || !utf8ToWide(program, path) || path.find(L'"') != std::wstring::npos)
        return result;  // Unavailable

    // The worker's ends of the pipes are inherited; ours are not.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    OwnedHandle inputRead, inputWrite, outputRead, outputWrite;
    if (!CreatePipe(inputRead.out(), inputWrite.out(), &inherit, 0) ||
        !CreatePipe(outputRead.out(), outputWrite.out(), &inherit, 0) ||
        !SetHandleInformation(inputWrite.get(), HANDLE_FLAG_INHERIT, 0) ||
        !SetHandleInformation(outputRead.get(), HANDLE_FLAG_INHERIT, 0))
        return result;
    OwnedHandle nul(CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                           nullptr));

    // The job refuses the worker's allocations past its memory limit (the
    // wait below applies the limit where the job does not), and ends
    // whatever is left of the worker when the job's handle closes.
    OwnedHandle job(CreateJobObjectW(nullptr, nullptr));
    if (!job)
        return result;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    if (maxMemoryBytes > 0) {
        limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
        limits.ProcessMemoryLimit = SIZE_T(maxMemoryBytes);
    }
    if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits))
        return result;

    const WorkerFolder folder;
    if (folder.path().empty())
        return result;
    std::vector<wchar_t> environment = environmentWithTemporaryFolder(folder.path());

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inputRead.get();
    startup.hStdOutput = outputWrite.get();
    startup.hStdError = nul ? nul.get() : outputWrite.get();
    PROCESS_INFORMATION process{};
    std::wstring commandLine = quoted(path);
    if (!CreateProcessW(path.c_str(), &commandLine[0], nullptr, nullptr, TRUE,
                        CREATE_SUSPENDED | CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, environment.data(),
                        nullptr, &startup, &process))
        return result;
    OwnedHandle processHandle(process.hProcess), threadHandle(process.hThread);
    if (!AssignProcessToJobObject(job.get(), processHandle.get())) {
        TerminateProcess(processHandle.get(), 1);
        return result;
    }
    ResumeThread(threadHandle.get());
    // Only the worker holds its ends now: its exit closes them.
    inputRead.reset();
    outputWrite.reset();
    nul.reset();

    // The answer is read while the request is written and the worker runs.
    bool tooMuch = false;
    std::vector<std::uint8_t> output;
    std::thread reader([&] {
        std::uint8_t chunk[65536];
        DWORD n = 0;
        while (ReadFile(outputRead.get(), chunk, sizeof chunk, &n, nullptr) && n > 0) {
            if (n > maxOutputBytes - output.size()) {
                tooMuch = true;
                TerminateJobObject(job.get(), 1);
                break;
            }
            output.insert(output.end(), chunk, chunk + n);
        }
    });
    const std::uint8_t* p = request.data();
    std::size_t left = request.size();
    while (left > 0) {
        DWORD written = 0;
        const DWORD chunk = left > 0x10000 ? 0x10000 : DWORD(left);
        if (!WriteFile(inputWrite.get(), p, chunk, &written, nullptr) || written == 0)
            break;  // the worker stopped reading; its end tells the rest
        p += written;
        left -= written;
    }
    inputWrite.reset();

    const WaitEnd end = waitForWorker(processHandle.get(), timeLimit, maxMemoryBytes);
    const bool timedOut = end == WaitEnd::TimedOut;
    const bool overMemory = end == WaitEnd::OverMemory;
    // However the worker ended, what it started ends with it: a process it
    // left behind could hold the answer's pipe open and the reader with it.
    TerminateJobObject(job.get(), 1);
    if (end != WaitEnd::Exited)
        WaitForSingleObject(processHandle.get(), INFINITE);
    reader.join();
    DWORD exitCode = 1;
    GetExitCodeProcess(processHandle.get(), &exitCode);
    job.reset();

    if (timedOut) {
        result.outcome = ContainedOutcome::TimedOut;
    } else if (overMemory) {
        // As when the job refuses the worker's allocations: the work failed.
        result.outcome = ContainedOutcome::Failed;
    } else if (tooMuch) {
        result.outcome = ContainedOutcome::TooMuchOutput;
    } else if (exitCode == 0) {
        result.outcome = ContainedOutcome::Finished;
        result.output = std::move(output);
    } else if (exitCode == 1) {
        result.outcome = ContainedOutcome::Failed;
    } else {
        result.outcome = ContainedOutcome::Crashed;
    }
    return result;
}

namespace {

// Ends the process with the fault's code; never with 0 or 1, which say
// that the work finished or failed.
LONG WINAPI endOnFault(EXCEPTION_POINTERS* fault) {
    const DWORD code = fault && fault->ExceptionRecord ? fault->ExceptionRecord->ExceptionCode : 0;
    TerminateProcess(GetCurrentProcess(), code > 1 ? code : 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void endWorkerOnFaults() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(endOnFault);
}

bool readWorkerRequest(std::vector<std::uint8_t>& request, std::size_t maxBytes) {
    _setmode(_fileno(stdin), _O_BINARY);
    request.clear();
    std::uint8_t chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) {
        if (n > maxBytes - request.size())
            return false;
        request.insert(request.end(), chunk, chunk + n);
    }
    return !std::ferror(stdin);
}

bool writeWorkerAnswer(const void* data, std::size_t size) {
    _setmode(_fileno(stdout), _O_BINARY);
    return std::fwrite(data, 1, size, stdout) == size && std::fflush(stdout) == 0;
}

}  // namespace zelplatform
