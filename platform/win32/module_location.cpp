#include "zelplatform/module_location.h"

#include "wide_text.h"

#include <windows.h>

namespace zelplatform {

namespace {

// The path of the module that holds this code: the DLL when the layer is
// linked into one, else the program. A path that fills the buffer was
// cut: no path is better than a wrong one.
std::wstring loadingModulePath() {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&loadingModulePath), &module))
        return std::wstring();
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return std::wstring();
    return std::wstring(path, n);
}

}  // namespace

std::string pathOfLoadingBinary() {
    std::string path;
    const std::wstring full = loadingModulePath();
    if (full.empty() || !wideToUtf8(full, path))
        return std::string();
    return path;
}

std::string directoryOfLoadingBinary() {
    const std::wstring full = loadingModulePath();
    if (full.empty())
        return std::string();
    const std::size_t slash = full.find_last_of(L"\\/");
    std::string folder;
    if (slash == std::wstring_view::npos || !wideToUtf8(full.substr(0, slash), folder))
        return std::string();
    return folder;
}

}  // namespace zelplatform
