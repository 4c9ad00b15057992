// A program the process runner's tests start. The first argument chooses
// what it does:
//   args A...        writes its arguments as the C run time parsed them,
//                    then as CommandLineToArgvW parses its command line:
//                    each as UTF-8 ending in a zero byte, the two lists
//                    separated by a line break
//   env NAME         writes the variable's value; exit 3 when it is unset
//   exit N           exits with status N
//   sleep MS         sleeps
//   pidfile FILE MS  writes its process identifier to FILE, then sleeps
//   spawn MS         starts "sleep 600000" as a child, writes the child's
//                    identifier, then sleeps MS
//   alive PID        exit 0 while that process runs, 1 when it does not
//   flood N          writes N bytes to standard output and N to standard
//                    error, alternating in pieces
//   touch FILE       creates FILE (a file type's print command)

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

std::string utf8(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? std::size_t(n) : 1, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
    out.pop_back();
    return out;
}

bool writeAll(HANDLE to, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD n = 0;
        if (!WriteFile(to, bytes.data() + done, DWORD(bytes.size() - done), &n, nullptr) || n == 0)
            return false;
        done += n;
    }
    return true;
}

bool out(const std::string& bytes) { return writeAll(GetStdHandle(STD_OUTPUT_HANDLE), bytes); }

DWORD number(const wchar_t* text) { return DWORD(std::wcstoul(text, nullptr, 10)); }

int startSleeper() {
    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return 0;
    std::wstring line = L"\"" + std::wstring(self) + L"\" sleep 600000";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(self, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child))
        return 0;
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return int(child.dwProcessId);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2)
        return 2;
    const std::wstring mode = argv[1];
    if (mode == L"args") {
        std::string text;
        for (int i = 2; i < argc; ++i)
            text += utf8(argv[i]) + '\0';
        text += '\n';
        int count = 0;
        wchar_t** parsed = CommandLineToArgvW(GetCommandLineW(), &count);
        if (!parsed)
            return 1;
        for (int i = 2; i < count; ++i)
            text += utf8(parsed[i]) + '\0';
        LocalFree(parsed);
        return out(text) ? 0 : 1;
    }
    if (mode == L"env" && argc == 3) {
        const DWORD size = GetEnvironmentVariableW(argv[2], nullptr, 0);
        if (size == 0)
            return 3;
        std::vector<wchar_t> value(size);
        GetEnvironmentVariableW(argv[2], value.data(), size);
        return out(utf8(value.data())) ? 0 : 1;
    }
    if (mode == L"exit" && argc == 3)
        return int(number(argv[2]));
    if (mode == L"sleep" && argc == 3) {
        Sleep(number(argv[2]));
        return 0;
    }
    if (mode == L"pidfile" && argc == 4) {
        std::FILE* f = _wfopen(argv[2], L"wb");
        if (!f)
            return 1;
        std::fprintf(f, "%lu", GetCurrentProcessId());
        std::fclose(f);
        Sleep(number(argv[3]));
        return 0;
    }
    if (mode == L"spawn" && argc == 3) {
        const int child = startSleeper();
        if (child == 0 || !out(std::to_string(child) + "\n"))
            return 1;
        Sleep(number(argv[2]));
        return 0;
    }
    if (mode == L"alive" && argc == 3) {
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, number(argv[2]));
        if (!process)
            return 1;
        const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
        CloseHandle(process);
        return running ? 0 : 1;
    }
    if (mode == L"flood" && argc == 3) {
        const std::size_t total = number(argv[2]);
        std::string piece(100000, '\0');
        for (std::size_t i = 0; i < piece.size(); ++i)
            piece[i] = char('a' + i % 26);
        for (std::size_t done = 0; done < total; done += piece.size()) {
            const std::string part = piece.substr(0, total - done < piece.size() ? total - done : piece.size());
            if (!writeAll(GetStdHandle(STD_ERROR_HANDLE), part) || !out(part))
                return 1;
        }
        return 0;
    }
    if (mode == L"touch" && argc == 3) {
        std::FILE* f = _wfopen(argv[2], L"wb");
        if (!f)
            return 1;
        std::fclose(f);
        return 0;
    }
    return 2;
}
