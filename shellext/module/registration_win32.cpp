// Registration of the component on Windows: the registrar writes the keys
// of its script (the module's resource "REGISTRY" 101) into the system's
// registry, and the type library is registered from the module.

#include "shellext/zel_shell_ext.h"
#include "zelshell/registrar.h"

#include "zelplatform/com_server.h"
#include "zelplatform/registry.h"

#include <string>

namespace {

constexpr GUID kTypeLibraryGuid = {0xC2946E1D, 0x7A35, 0x4B08, {0x8F, 0x6C, 0xD1, 0x5E, 0x0A, 0x93, 0xB2, 0xE7}};

}  // namespace

extern "C" HRESULT DllRegisterServer() {
    try {
        // A path cut at 260 characters would register another file.
        const std::u16string modulePath = zelplatform::serverModulePath();
        if (modulePath.empty())
            return E_FAIL;
        const std::unique_ptr<zelplatform::Registry> registry = zelplatform::openSystemRegistry();
        HRESULT hr = ZELShell::RegisterComponent(*registry, modulePath);
        if (SUCCEEDED(hr))
            hr = zelplatform::registerTypeLibrary(modulePath);
        if (FAILED(hr)) {
            // Nothing of a half registration stays.
            zelplatform::unregisterTypeLibrary(&kTypeLibraryGuid, 1, 0);
            ZELShell::UnregisterComponent(*registry);
        }
        return hr;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

extern "C" HRESULT DllUnregisterServer() {
    try {
        const HRESULT hr = zelplatform::unregisterTypeLibrary(&kTypeLibraryGuid, 1, 0);
        const HRESULT removed = ZELShell::UnregisterComponent(*zelplatform::openSystemRegistry());
        return FAILED(hr) ? hr : removed;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}
