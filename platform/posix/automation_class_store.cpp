#include "zelplatform/automation.h"

#include "zelplatform/registry.h"
#include "zelplatform/shared_library.h"

#include "../common/utf16_to_utf8.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace zelplatform {

std::u16string GuidText(const GUID& guid) {
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(guid.Data1),
                  unsigned(guid.Data2), unsigned(guid.Data3), guid.Data4[0], guid.Data4[1], guid.Data4[2],
                  guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return std::u16string(text, text + 38);
}

namespace {

// Modules stay loaded once a class of theirs was asked for: objects they
// made may live anywhere in the process.
std::mutex modulesLock;
std::map<std::string, std::unique_ptr<SharedLibrary>>& loadedModules() {
    static std::map<std::string, std::unique_ptr<SharedLibrary>> modules;
    return modules;
}

}  // namespace

HRESULT ClassObjectFromStore(const std::string& storePath, REFCLSID classId, IClassFactory** factory) {
    if (!factory)
        return E_POINTER;
    *factory = nullptr;
    if (storePath.empty())
        return REGDB_E_CLASSNOTREG;
    std::unique_ptr<Registry> store = openRegistryStore(storePath);
    std::unique_ptr<RegistryKey> key;
    std::u16string module;
    if (!store ||
        store->openKey(RegistryRoot::kClassesRoot, u"CLSID\\" + GuidText(classId) + u"\\InprocServer32", kRegistryRead,
                       &key) != RegistryStatus::kOk ||
        !key || key->getString(u"", &module) != RegistryStatus::kOk || module.empty())
        return REGDB_E_CLASSNOTREG;
    const std::string path = utf16ToUtf8(module);
    HRESULT (*getClassObject)(REFCLSID, REFIID, void**) = nullptr;
    {
        std::lock_guard<std::mutex> hold(modulesLock);
        auto& modules = loadedModules();
        auto found = modules.find(path);
        if (found == modules.end()) {
            std::unique_ptr<SharedLibrary> library = SharedLibrary::load(path);
            if (!library)
                return REGDB_E_CLASSNOTREG;
            found = modules.emplace(path, std::move(library)).first;
        }
        if (!found->second->bind("DllGetClassObject", getClassObject))
            return REGDB_E_CLASSNOTREG;
    }
    return getClassObject(classId, IID_IClassFactory, reinterpret_cast<void**>(factory));
}

}  // namespace zelplatform
