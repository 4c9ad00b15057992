#include "zelplatform/com_server.h"

#include "wide_text.h"

#include <windows.h>

#include <oleauto.h>

#include <mutex>

namespace zelplatform {

namespace {

HMODULE serverModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&serverModulePath), &module);
    return module;
}

}  // namespace

void disableThreadNotifications(void* module) { DisableThreadLibraryCalls(static_cast<HMODULE>(module)); }

std::u16string serverModulePath() {
    HMODULE module = serverModule();
    if (!module)
        return std::u16string();
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return std::u16string();
    return utf16Of(std::wstring_view(path, n));
}

bool setClassesValue(const std::u16string& key, const std::u16string& name, const std::u16string& value) {
    const std::wstring wideKey = wideOf(key), wideName = wideOf(name), wideValue = wideOf(value);
    HKEY handle = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, wideKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const LONG status = RegSetValueExW(handle, wideName.empty() ? nullptr : wideName.c_str(), 0, REG_SZ,
                                       reinterpret_cast<const BYTE*>(wideValue.c_str()),
                                       DWORD((wideValue.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
    return status == ERROR_SUCCESS;
}

bool removeClassesKey(const std::u16string& key) {
    const std::wstring wideKey = wideOf(key);
    LONG status = RegDeleteTreeW(HKEY_CLASSES_ROOT, wideKey.c_str());
    if (status == ERROR_FILE_NOT_FOUND)
        return true;
    if (status != ERROR_SUCCESS)
        return false;
    status = RegDeleteKeyW(HKEY_CLASSES_ROOT, wideKey.c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

std::int32_t registerTypeLibrary(const std::u16string& path) {
    const std::wstring widePath = wideOf(path);
    ITypeLib* library = nullptr;
    const HRESULT hr = LoadTypeLibEx(widePath.c_str(), REGKIND_REGISTER, &library);
    if (library)
        library->Release();
    return hr;
}

std::int32_t unregisterTypeLibrary(const void* libraryId, std::uint16_t major, std::uint16_t minor) {
    const HRESULT hr = UnRegisterTypeLib(*static_cast<const GUID*>(libraryId), major, minor, LOCALE_NEUTRAL,
                                         SYS_WIN64);
    return hr == TYPE_E_REGISTRYACCESS || hr == TYPE_E_CANTLOADLIBRARY ? S_OK : hr;
}

std::int32_t serverTypeInfo(const void* interfaceId, void** typeInfo) {
    if (!typeInfo)
        return E_POINTER;
    *typeInfo = nullptr;
    // The module's own type library, loaded once and kept with the module:
    // no registration is needed to answer.
    static std::mutex mutex;
    static ITypeLib* library = nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    if (!library) {
        const std::u16string path = serverModulePath();
        if (path.empty())
            return E_FAIL;
        const std::wstring widePath = wideOf(path);
        const HRESULT hr = LoadTypeLibEx(widePath.c_str(), REGKIND_NONE, &library);
        if (FAILED(hr))
            return hr;
    }
    ITypeInfo* info = nullptr;
    const HRESULT hr = library->GetTypeInfoOfGuid(*static_cast<const GUID*>(interfaceId), &info);
    *typeInfo = info;
    return hr;
}

std::int32_t dispatchIdsOfNames(void* typeInfo, char16_t** names, std::uint32_t count, std::int32_t* ids) {
    if (!typeInfo)
        return E_FAIL;
    return DispGetIDsOfNames(static_cast<ITypeInfo*>(typeInfo), reinterpret_cast<OLECHAR**>(names), UINT(count),
                             reinterpret_cast<DISPID*>(ids));
}

std::int32_t dispatchInvoke(void* object, void* typeInfo, std::int32_t member, std::uint16_t flags, void* params,
                            void* result, void* exception, std::uint32_t* argumentError) {
    if (!typeInfo)
        return E_FAIL;
    return DispInvoke(object, static_cast<ITypeInfo*>(typeInfo), DISPID(member), WORD(flags),
                      static_cast<DISPPARAMS*>(params), static_cast<VARIANT*>(result),
                      static_cast<EXCEPINFO*>(exception), reinterpret_cast<UINT*>(argumentError));
}

void releaseInterface(void* object) {
    if (object)
        static_cast<IUnknown*>(object)->Release();
}

}  // namespace zelplatform
