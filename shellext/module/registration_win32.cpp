// Registration of the component on Windows: the keys of the class, its
// program identifiers and the two handlers, and the type library. The same
// table, in the registrar's script form, is the module's resource
// "REGISTRY" 101 (ZELShellExtension.rgs).

#include "shellext/zel_shell_ext.h"
#include "zelplatform/com_server.h"

#include <string>

namespace {

const std::u16string kClassId = u"{3B7E90A2-51D4-4C6B-A9E3-2F08D61C47B5}";
const std::u16string kTypeLibraryId = u"{C2946E1D-7A35-4B08-8F6C-D15E0A93B2E7}";
const std::u16string kClassName = u"ZELShellExt Class";
const std::u16string kProgId = u"ZELShellExtension.ZELShellExt.1";
const std::u16string kIndependentProgId = u"ZELShellExtension.ZELShellExt";
const std::u16string kClassKey = u"CLSID\\" + kClassId;
const std::u16string kMenuHandlerKey = u"*\\shellex\\ContextMenuHandlers\\Kestrane.ZEL.ContextMenu";
const std::u16string kThumbnailHandlerKey = u".zel\\shellex\\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1}";

constexpr GUID kTypeLibraryGuid = {0xC2946E1D, 0x7A35, 0x4B08, {0x8F, 0x6C, 0xD1, 0x5E, 0x0A, 0x93, 0xB2, 0xE7}};

// The keys registration writes whole and unregistration removes; the keys
// above them (CLSID, *\shellex, .zel) are never removed.
const std::u16string kOwnedKeys[] = {kProgId, kIndependentProgId, kClassKey, kMenuHandlerKey,
                                     kThumbnailHandlerKey};

bool writeEntries(const std::u16string& modulePath) {
    using zelplatform::setClassesValue;
    return setClassesValue(kProgId, u"", kClassName) && setClassesValue(kProgId + u"\\CLSID", u"", kClassId) &&
           setClassesValue(kIndependentProgId, u"", kClassName) &&
           setClassesValue(kIndependentProgId + u"\\CLSID", u"", kClassId) &&
           setClassesValue(kIndependentProgId + u"\\CurVer", u"", kProgId) &&
           setClassesValue(kClassKey, u"", kClassName) && setClassesValue(kClassKey + u"\\ProgID", u"", kProgId) &&
           setClassesValue(kClassKey + u"\\VersionIndependentProgID", u"", kIndependentProgId) &&
           setClassesValue(kClassKey + u"\\Programmable", u"", u"") &&
           setClassesValue(kClassKey + u"\\InprocServer32", u"", modulePath) &&
           setClassesValue(kClassKey + u"\\InprocServer32", u"ThreadingModel", u"Apartment") &&
           setClassesValue(kClassKey + u"\\TypeLib", u"", kTypeLibraryId) &&
           setClassesValue(kMenuHandlerKey, u"", kClassId) && setClassesValue(kThumbnailHandlerKey, u"", kClassId);
}

bool removeEntries() {
    bool ok = true;
    for (const std::u16string& key : kOwnedKeys)
        ok = zelplatform::removeClassesKey(key) && ok;
    return ok;
}

}  // namespace

extern "C" HRESULT DllRegisterServer() {
    try {
        // A path cut at 260 characters would register another file.
        const std::u16string modulePath = zelplatform::serverModulePath();
        if (modulePath.empty())
            return E_FAIL;
        // Keys are replaced whole: nothing of an earlier registration stays.
        removeEntries();
        if (!writeEntries(modulePath)) {
            removeEntries();
            return E_FAIL;
        }
        const HRESULT hr = zelplatform::registerTypeLibrary(modulePath);
        if (FAILED(hr)) {
            removeEntries();
            return hr;
        }
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

extern "C" HRESULT DllUnregisterServer() {
    try {
        const HRESULT hr = zelplatform::unregisterTypeLibrary(&kTypeLibraryGuid, 1, 0);
        const bool removed = removeEntries();
        if (FAILED(hr))
            return hr;
        return removed ? S_OK : E_FAIL;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}
