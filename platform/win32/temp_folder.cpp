#include "zelplatform/temp_folder.h"

#include "wide_text.h"

#include <windows.h>

namespace zelplatform {

std::string temporaryFolder() {
    // GetTempPathW answers TMP, TEMP, USERPROFILE or the Windows folder,
    // with a trailing backslash.
    wchar_t buffer[MAX_PATH + 2];
    const DWORD n = GetTempPathW(DWORD(sizeof buffer / sizeof buffer[0]), buffer);
    std::string folder;
    if (n == 0 || n >= sizeof buffer / sizeof buffer[0] || !wideToUtf8(std::wstring_view(buffer, n), folder))
        return std::string();
    if (folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    return folder;
}

}  // namespace zelplatform
