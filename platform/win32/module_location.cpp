#include "zelplatform/module_location.h"

#include "wide_text.h"

#include <windows.h>

namespace zelplatform {

std::string directoryOfLoadingBinary() {
    // The module that holds this function: the DLL when the layer is linked
    // into one, else the program.
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&directoryOfLoadingBinary), &module))
        return std::string();
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    // A path that fills the buffer was cut: no folder is better than a
    // wrong one.
    if (n == 0 || n >= MAX_PATH)
        return std::string();
    std::wstring_view full(path, n);
    const std::size_t slash = full.find_last_of(L"\\/");
    std::string folder;
    if (slash == std::wstring_view::npos || !wideToUtf8(full.substr(0, slash), folder))
        return std::string();
    return folder;
}

}  // namespace zelplatform
