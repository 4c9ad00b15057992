// A mail client for the tests: a DLL whose "MAPISendMail" writes what it
// was given to the file that ZEL_MAPI_DOUBLE_RECORD names, one fact a line,
// and answers the number in ZEL_MAPI_DOUBLE_RESULT (0 when unset). Texts
// are written as the bytes received. Named MAPI32.DLL beside a program, it
// stands in for the system's client.
//
//   sizeof 40                 the descriptor size this build has
//   call session 0 ui 0 flags 9 reserved 0
//   subject TEXT | subject none
//   note TEXT | note none
//   recipients 0 originator none
//   files N
//   file I reserved 0 flags 0 position 4294967295 type none
//   path I TEXT
//   name I TEXT

#include <windows.h>

#include <mapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::wstring environment(const wchar_t* name) {
    wchar_t value[1024];
    const DWORD n = GetEnvironmentVariableW(name, value, 1024);
    return n > 0 && n < 1024 ? std::wstring(value, n) : std::wstring();
}

void text(std::FILE* out, const char* label, const char* value) {
    std::fprintf(out, "%s %s\n", label, value ? value : "none");
}

}  // namespace

extern "C" __declspec(dllexport) ULONG WINAPI MAPISendMail(LHANDLE session, ULONG_PTR ui, lpMapiMessage message,
                                                           FLAGS flags, ULONG reserved) {
    const std::wstring record = environment(L"ZEL_MAPI_DOUBLE_RECORD");
    if (!record.empty()) {
        if (std::FILE* out = _wfopen(record.c_str(), L"wb")) {
            std::fprintf(out, "sizeof %u\n", unsigned(sizeof(MapiFileDesc)));
            std::fprintf(out, "call session %llu ui %llu flags %lu reserved %lu\n",
                         static_cast<unsigned long long>(session), static_cast<unsigned long long>(ui),
                         static_cast<unsigned long>(flags), static_cast<unsigned long>(reserved));
            if (message) {
                text(out, "subject", message->lpszSubject);
                text(out, "note", message->lpszNoteText);
                std::fprintf(out, "recipients %lu originator %s\n", static_cast<unsigned long>(message->nRecipCount),
                             message->lpOriginator ? "given" : "none");
                std::fprintf(out, "files %lu\n", static_cast<unsigned long>(message->nFileCount));
                for (ULONG i = 0; message->lpFiles && i < message->nFileCount; ++i) {
                    const MapiFileDesc& file = message->lpFiles[i];
                    std::fprintf(out, "file %lu reserved %lu flags %lu position %lu type %s\n",
                                 static_cast<unsigned long>(i), static_cast<unsigned long>(file.ulReserved),
                                 static_cast<unsigned long>(file.flFlags), static_cast<unsigned long>(file.nPosition),
                                 file.lpFileType ? "given" : "none");
                    std::fprintf(out, "path %lu %s\n", static_cast<unsigned long>(i),
                                 file.lpszPathName ? file.lpszPathName : "none");
                    std::fprintf(out, "name %lu %s\n", static_cast<unsigned long>(i),
                                 file.lpszFileName ? file.lpszFileName : "none");
                }
            }
            std::fclose(out);
        }
    }
    const std::wstring answer = environment(L"ZEL_MAPI_DOUBLE_RESULT");
    return answer.empty() ? SUCCESS_SUCCESS : ULONG(std::wcstoul(answer.c_str(), nullptr, 10));
}
