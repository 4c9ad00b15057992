/*
 * Creates an object of a COM class from the shared library registered for it. The class id,
 * written as text by guidToString, leads to the library's path in the registry; the library is
 * loaded, its DllGetClassObject hands out a class factory, and the factory makes the object. A
 * step that fails ends the call with an error code, and the steps before CreateInstance also leave
 * a text when the caller passes a string for it.
 */
#include "zelplatform/class_activation.h"

#include "utf16_to_utf8.h"

#include <cstdio>

namespace zelplatform {

// The text has 38 characters, braces included, so it fits the buffer of 40 with its terminator.
// The first two bytes of Data4 form a group of their own.
std::u16string guidToString(const GUID& g) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(g.Data1),
                  unsigned(g.Data2), unsigned(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                  g.Data4[5], g.Data4[6], g.Data4[7]);
    std::u16string out;
    for (const char* c = buffer; *c; ++c)
        out.push_back(char16_t(*c));
    return out;
}

HRESULT createInstanceOfClass(Registry& registry, REFCLSID classId, REFIID riid, void** object,
                              std::unique_ptr<SharedLibrary>* module, std::string* error) {
    if (!object || !module)
        return E_POINTER;
    *object = nullptr;
    std::unique_ptr<RegistryKey> key;
    std::u16string path;
    if (registry.openKey(RegistryRoot::kClassesRoot, u"CLSID\\" + guidToString(classId) + u"\\InprocServer32",
                         kRegistryRead, &key) != RegistryStatus::kOk ||
        key->getString(u"", &path) != RegistryStatus::kOk || path.empty()) {
        if (error)
            *error = "the class is not registered";
        return REGDB_E_CLASSNOTREG;
    }
    const std::string file = utf16ToUtf8(path);
    // Only an absolute path: a bare name would be looked up on the loader's
    // search path and could load some other library.
    if (file.empty() || file[0] != '/') {
        if (error)
            *error = "the registered module path is not absolute: " + file;
        return REGDB_E_CLASSNOTREG;
    }
    std::unique_ptr<SharedLibrary> library = SharedLibrary::load(file);
    if (!library) {
        if (error)
            *error = file + ": cannot be loaded";
        return E_FAIL;
    }
    HRESULT (*getClassObject)(REFCLSID, REFIID, void**) = nullptr;
    if (!library->bind("DllGetClassObject", getClassObject)) {
        if (error)
            *error = file + ": no DllGetClassObject";
        return E_FAIL;
    }
    void* factoryOut = nullptr;
    HRESULT hr = getClassObject(classId, IID_IClassFactory, &factoryOut);
    if (FAILED(hr) || !factoryOut) {
        if (error)
            *error = file + ": no class object for the class";
        return FAILED(hr) ? hr : E_FAIL;
    }
    auto* factory = static_cast<IClassFactory*>(factoryOut);
    hr = factory->CreateInstance(nullptr, riid, object);
    factory->Release();
    // The object's code lives in the library, so the caller receives both and must keep the module
    // for as long as it uses the object. On failure the library goes when this function returns,
    // after the factory has been released.
    if (SUCCEEDED(hr))
        *module = std::move(library);
    return hr;
}

}  // namespace zelplatform
