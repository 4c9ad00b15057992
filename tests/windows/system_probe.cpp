/*
 * Lets tests ask Windows directly about automation strings, the running-object table, COM
 * apartments and child processes, keeping handles and interface pointers inside. A failed query or
 * start comes back as false, kNone or -1. Some calls pair up: a string from allocString goes back
 * through freeString, and a successful enterMultithreadedApartment is balanced by leaveApartment
 * on the same thread.
 */
#include "system_probe.h"

#include <windows.h>

#include <objbase.h>
#include <oleauto.h>

#include <thread>

namespace system_probe {

// A BSTR keeps its length in front of its text, so `text` must be null or a real BSTR, not a plain
// literal. The count is in bytes: "ab" gives 4.
std::uint32_t stringBytes(const char16_t* text) {
    return SysStringByteLen(reinterpret_cast<BSTR>(const_cast<char16_t*>(text)));
}

char16_t* allocString(const char16_t* text) {
    return reinterpret_cast<char16_t*>(SysAllocString(reinterpret_cast<const OLECHAR*>(text)));
}

void freeString(char16_t* text) { SysFreeString(reinterpret_cast<BSTR>(text)); }

bool runningObjectTableHas(const void* classId) {
    wchar_t name[40] = {};
    if (StringFromGUID2(*static_cast<const GUID*>(classId), name, 40) == 0)
        return false;
    IRunningObjectTable* table = nullptr;
    if (FAILED(GetRunningObjectTable(0, &table)))
        return false;
    IMoniker* moniker = nullptr;
    bool running = false;
    if (SUCCEEDED(CreateItemMoniker(L"!", name, &moniker))) {
        // IsRunning answers S_FALSE for an object that is not running, and SUCCEEDED would take
        // that for yes.
        running = table->IsRunning(moniker) == S_OK;
        moniker->Release();
    }
    table->Release();
    return running;
}

Apartment currentApartment() {
    APTTYPE type = APTTYPE_CURRENT;
    APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;
    if (FAILED(CoGetApartmentType(&type, &qualifier)))
        return Apartment::kNone;
    switch (type) {
    case APTTYPE_STA:
    case APTTYPE_MAINSTA:
        return Apartment::kSingleThreaded;
    case APTTYPE_MTA:
        // A thread that never initialised COM is reported in the implicit MTA once another thread
        // has made one, so it counts as having no apartment.
        return qualifier == APTTYPEQUALIFIER_IMPLICIT_MTA ? Apartment::kNone : Apartment::kMultithreaded;
    default:
        return Apartment::kOther;
    }
}

bool enterMultithreadedApartment() { return SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)); }

void leaveApartment() { CoUninitialize(); }

int runProgram(const std::u16string& commandLine, std::string* output, unsigned limitMs) {
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0))
        return -1;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    std::wstring line(commandLine.begin(), commandLine.end());
    const BOOL started =
        CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    // The parent's copy of the write end must go before reading, or ReadFile would wait for an end
    // of pipe that cannot come and the join below would hang.
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return -1;
    }
    // Read on a thread of its own, so that a program that hangs cannot hold
    // the wait: ending it closes the pipe.
    std::string collected;
    std::thread reader([&] {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
            collected.append(buffer, got);
    });
    int status = -1;
    if (WaitForSingleObject(process.hProcess, limitMs) == WAIT_OBJECT_0) {
        DWORD code = 0;
        if (GetExitCodeProcess(process.hProcess, &code))
            status = int(code);
    } else {
        TerminateProcess(process.hProcess, 1);
        // TerminateProcess only requests the end, so this waits until the process is really gone.
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    reader.join();
    CloseHandle(readEnd);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (output)
        *output = collected;
    return status;
}

}  // namespace system_probe
