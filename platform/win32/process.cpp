// Other programs through CreateProcessW. The program is found on PATH
// before the start and named as the application, so nothing in the
// command line decides what runs; the arguments are quoted so that the C
// run time and CommandLineToArgvW hand each back as it was given. A run
// owns what the program starts: it lives in a job that ends them all when
// the run returns, except for a program left to run on its own.

#include "zelplatform/process.h"

#include "owned_handle.h"
#include "system_message.h"
#include "wide_text.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <thread>

namespace zelplatform {

namespace {

// The longest command line CreateProcessW takes, its terminator included.
constexpr std::size_t kMaxCommandLine = 32767;

// One argument as the C run time's parser reads it back: quoted when it
// is empty or holds white space or a quote; inside quotes a run of
// backslashes is doubled before a quote (which is escaped) and at the end.
void appendQuoted(const std::wstring& argument, std::wstring& line) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    for (std::size_t i = 0;; ++i) {
        std::size_t backslashes = 0;
        while (i < argument.size() && argument[i] == L'\\') {
            ++backslashes;
            ++i;
        }
        if (i == argument.size()) {
            line.append(backslashes * 2, L'\\');
            break;
        }
        if (argument[i] == L'"') {
            line.append(backslashes * 2 + 1, L'\\');
            line += L'"';
        } else {
            line.append(backslashes, L'\\');
            line += argument[i];
        }
    }
    line += L'"';
}

bool hasSeparator(const std::wstring& name) { return name.find_first_of(L"\\/:") != std::wstring::npos; }

std::wstring environmentValue(const wchar_t* name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0)
        return std::wstring();
    std::wstring value(size, L'\0');
    const DWORD got = GetEnvironmentVariableW(name, &value[0], size);
    value.resize(got < size ? got : 0);
    return value;
}

std::wstring systemFolders() {
    wchar_t system[MAX_PATH], windows[MAX_PATH];
    const UINT s = GetSystemDirectoryW(system, MAX_PATH), w = GetWindowsDirectoryW(windows, MAX_PATH);
    std::wstring list;
    if (s > 0 && s < MAX_PATH)
        list.assign(system, s);
    if (w > 0 && w < MAX_PATH)
        list += L";" + std::wstring(windows, w);
    return list;
}

// The program's file: a name with a folder as it is, any other name only
// from the folders of PATH (not the current folder), ".exe" added when it
// has no extension. Empty when there is none.
std::wstring findProgram(const std::wstring& name) {
    std::wstring found;
    if (name.empty())
        return found;
    if (hasSeparator(name)) {
        const DWORD attributes = GetFileAttributesW(name.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            found = name;
        return found;
    }
    std::wstring folders = environmentValue(L"PATH");
    if (folders.empty())
        folders = systemFolders();
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = SearchPathW(folders.c_str(), name.c_str(), L".exe", DWORD(buffer.size()), &buffer[0], nullptr);
        if (n == 0)
            return found;
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        buffer.assign(n, L'\0');  // n counts the terminator here
    }
    const DWORD attributes = GetFileAttributesW(buffer.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        found = buffer;
    return found;
}

bool endsWithIgnoringCase(const std::wstring& text, const wchar_t* tail) {
    const std::size_t n = std::wcslen(tail);
    return text.size() >= n && _wcsicmp(text.c_str() + text.size() - n, tail) == 0;
}

std::wstring upper(std::wstring_view text) {
    std::wstring out(text);
    for (wchar_t& c : out)
        c = wchar_t(std::towupper(c));
    return out;
}

std::wstring nameOf(const std::wstring& entry) {
    // "=C:=C:\dir" and its kind keep their leading "=" in the name.
    const std::size_t equals = entry.find(L'=', 1);
    return entry.substr(0, equals);
}

// Our environment with `extra` added or replacing (names without regard
// to case), as the sorted block of zero-terminated entries that
// CREATE_UNICODE_ENVIRONMENT takes.
bool environmentBlock(const std::vector<std::string>& extra, std::vector<wchar_t>* block, std::string* error) {
    std::vector<std::wstring> added;
    for (const std::string& entry : extra) {
        std::wstring wide;
        if (!utf8ToWide(entry, wide) || wide.find(L'\0') != std::wstring::npos || wide.find(L'=', 1) == std::wstring::npos ||
            wide[0] == L'=') {
            *error = "environment entry \"" + entry + "\" is not NAME=value";
            return false;
        }
        added.push_back(wide);
    }
    std::vector<std::wstring> entries;
    if (wchar_t* strings = GetEnvironmentStringsW()) {
        for (const wchar_t* e = strings; *e; e += std::wcslen(e) + 1) {
            const std::wstring entry(e);
            const std::wstring name = upper(nameOf(entry));
            const bool replaced = std::any_of(added.begin(), added.end(),
                                              [&](const std::wstring& a) { return upper(nameOf(a)) == name; });
            if (!replaced)
                entries.push_back(entry);
        }
        FreeEnvironmentStringsW(strings);
    }
    // The last of several entries of one name wins, as with setenv.
    for (auto it = added.rbegin(); it != added.rend(); ++it) {
        const std::wstring name = upper(nameOf(*it));
        if (std::none_of(added.rbegin(), it, [&](const std::wstring& a) { return upper(nameOf(a)) == name; }))
            entries.push_back(*it);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
        return upper(nameOf(a)) < upper(nameOf(b));
    });
    block->clear();
    for (const std::wstring& e : entries) {
        block->insert(block->end(), e.begin(), e.end());
        block->push_back(L'\0');
    }
    if (entries.empty())
        block->push_back(L'\0');
    block->push_back(L'\0');
    return true;
}

// An inheritable copy of one of our standard handles, or of NUL.
HANDLE inheritableCopy(DWORD which) {
    const HANDLE ours = GetStdHandle(which);
    HANDLE copy = nullptr;
    if (ours && ours != INVALID_HANDLE_VALUE &&
        DuplicateHandle(GetCurrentProcess(), ours, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
        return copy;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
}

// Reads a pipe to its end on a thread of its own, so that a program
// filling one pipe never waits for us to read the other.
class PipeReader {
public:
    explicit PipeReader(HANDLE pipe, std::string* into)
        : thread_([pipe, into] {
              char chunk[65536];
              DWORD n = 0;
              while (ReadFile(pipe, chunk, sizeof chunk, &n, nullptr) && n > 0)
                  into->append(chunk, n);
          }) {}
    ~PipeReader() { join(); }
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;
    void join() {
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::thread thread_;
};

// The handles a child inherits, and only those: a list attribute keeps
// the pipes of a run on another thread out of this child.
class InheritedHandles {
public:
    explicit InheritedHandles(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (size == 0 || !InitializeProcThreadAttributeList(list, 1, 0, &size))
            return;
        initialised_ = true;
        if (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                      handles_.size() * sizeof(HANDLE), nullptr, nullptr))
            list_ = list;
    }
    ~InheritedHandles() {
        if (initialised_)
            DeleteProcThreadAttributeList(reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data()));
    }
    InheritedHandles(const InheritedHandles&) = delete;
    InheritedHandles& operator=(const InheritedHandles&) = delete;
    LPPROC_THREAD_ATTRIBUTE_LIST list() const { return list_; }

private:
    std::vector<HANDLE> handles_;
    std::vector<unsigned char> storage_;
    bool initialised_ = false;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

DWORD milliseconds(int seconds) {
    const unsigned long long ms = (unsigned long long)(seconds < 0 ? 0 : seconds) * 1000ull;
    return ms >= INFINITE ? INFINITE - 1 : DWORD(ms);
}

class Win32ProcessRunner : public ProcessRunner {
public:
    ProcessResult run(const ProcessRequest& request) override {
        ProcessResult result;
        if (request.arguments.empty() || request.arguments[0].empty()) {
            result.error = "no program given";
            return result;
        }
        const std::string& program = request.arguments[0];
        std::vector<std::wstring> arguments;
        for (const std::string& a : request.arguments) {
            std::wstring wide;
            if (!utf8ToWide(a, wide) || wide.find(L'\0') != std::wstring::npos) {
                result.error = program + ": an argument is not UTF-8 text";
                return result;
            }
            arguments.push_back(wide);
        }
        // The first token is read up to the next quote, with no escapes.
        if (arguments[0].find(L'"') != std::wstring::npos) {
            result.error = program + ": a program name cannot hold a quote";
            return result;
        }
        const std::wstring application = findProgram(arguments[0]);
        if (application.empty()) {
            result.error = program + ": program not found";
            return result;
        }
        // The system hands batch files to the command interpreter, which
        // reads its own meaning into an argument's characters.
        if (endsWithIgnoringCase(application, L".bat") || endsWithIgnoringCase(application, L".cmd")) {
            result.error = program + ": batch files are not run";
            return result;
        }
        std::wstring line = L"\"" + arguments[0] + L"\"";
        for (std::size_t i = 1; i < arguments.size(); ++i) {
            line += L' ';
            appendQuoted(arguments[i], line);
        }
        if (line.size() >= kMaxCommandLine) {
            result.error = program + ": the command line is too long";
            return result;
        }
        std::vector<wchar_t> environment;
        if (!environmentBlock(request.environment, &environment, &result.error))
            return result;

        const bool detaching = request.detachAfterSeconds >= 0;
        const bool capture = request.captureOutput && !detaching;
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        OwnedHandle input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                 0, nullptr));
        OwnedHandle outRead, outWrite, errRead, errWrite;
        if (capture) {
            if (!CreatePipe(outRead.out(), outWrite.out(), &inherit, 1 << 16) ||
                !CreatePipe(errRead.out(), errWrite.out(), &inherit, 1 << 16) ||
                !SetHandleInformation(outRead.get(), HANDLE_FLAG_INHERIT, 0) ||
                !SetHandleInformation(errRead.get(), HANDLE_FLAG_INHERIT, 0)) {
                result.error = "pipe: " + systemMessage(GetLastError());
                return result;
            }
        } else {
            outWrite.reset(inheritableCopy(STD_OUTPUT_HANDLE));
            errWrite.reset(inheritableCopy(STD_ERROR_HANDLE));
        }
        if (!input || !outWrite || !errWrite) {
            result.error = "standard handles: " + systemMessage(GetLastError());
            return result;
        }

        // What the program starts stays in its job; the job's end ends
        // them. A program left to run on its own gets none.
        OwnedHandle job;
        if (!detaching) {
            job.reset(CreateJobObjectW(nullptr, nullptr));
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
            limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            if (!job || !SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
                result.error = "job object: " + systemMessage(GetLastError());
                return result;
            }
        }

        const InheritedHandles inherited({input.get(), outWrite.get(), errWrite.get()});
        STARTUPINFOEXW startup{};
        startup.StartupInfo.cb = sizeof startup;
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = input.get();
        startup.StartupInfo.hStdOutput = outWrite.get();
        startup.StartupInfo.hStdError = errWrite.get();
        startup.lpAttributeList = inherited.list();
        DWORD flags = CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT;
        if (startup.lpAttributeList)
            flags |= EXTENDED_STARTUPINFO_PRESENT;
        if (capture)
            flags |= CREATE_NO_WINDOW;
        PROCESS_INFORMATION started{};
        if (!CreateProcessW(application.c_str(), &line[0], nullptr, nullptr, TRUE, flags, environment.data(), nullptr,
                            &startup.StartupInfo, &started)) {
            result.error = program + ": " + systemMessage(GetLastError());
            return result;
        }
        OwnedHandle process(started.hProcess), thread(started.hThread);
        if (job && !AssignProcessToJobObject(job.get(), process.get())) {
            const DWORD code = GetLastError();
            TerminateProcess(process.get(), 1);
            WaitForSingleObject(process.get(), INFINITE);
            result.error = program + ": job object: " + systemMessage(code);
            return result;
        }
        ResumeThread(thread.get());
        thread.reset();
        // Only the program holds its ends now: when it and what it started
        // have ended, the readers see the pipes' ends.
        input.reset();
        outWrite.reset();
        errWrite.reset();

        std::unique_ptr<PipeReader> outReader, errReader;
        if (capture) {
            try {
                outReader = std::make_unique<PipeReader>(outRead.get(), &result.standardOutput);
                errReader = std::make_unique<PipeReader>(errRead.get(), &result.standardError);
            } catch (...) {
                job.reset();  // ends the program, so that a reader started ends too
                outReader.reset();
                result.standardOutput.clear();
                result.error = program + ": no thread to read its output";
                return result;
            }
        }

        const bool limited = detaching || request.timeLimitSeconds > 0;
        const DWORD wait = limited ? milliseconds(detaching ? request.detachAfterSeconds : request.timeLimitSeconds)
                                   : INFINITE;
        if (WaitForSingleObject(process.get(), wait) != WAIT_OBJECT_0) {
            if (detaching) {
                result.state = ProcessResult::State::kDetached;
                return result;
            }
            TerminateJobObject(job.get(), 1);
            WaitForSingleObject(process.get(), INFINITE);
            result.state = ProcessResult::State::kTimedOut;
        } else {
            // A crash ends the program with its exception's code as status:
            // there are no signals here.
            DWORD code = 0;
            GetExitCodeProcess(process.get(), &code);
            result.state = ProcessResult::State::kExited;
            result.exitStatus = int(code);
        }
        // What the program left running would hold the pipes open.
        job.reset();
        outReader.reset();
        errReader.reset();
        return result;
    }
};

}  // namespace

std::unique_ptr<ProcessRunner> createProcessRunner() { return std::make_unique<Win32ProcessRunner>(); }

bool programIsAvailable(const std::string& program) {
    std::wstring wide;
    return !program.empty() && utf8ToWide(program, wide) && wide.find(L'\0') == std::wstring::npos &&
           !findProgram(wide).empty();
}

}  // namespace zelplatform
