/*
 * Keeps two process-wide tables, one of running objects and one of class factories, and creates
 * objects by class. Registering adds a reference that the table owns and yields a token, and
 * revoking with that token gives the reference up. Creation asks the factory table first and turns
 * to the registry store on disk only when no factory is registered there.
 */
#include "zelplatform/automation.h"

#include "zelplatform/registry.h"

#include <map>
#include <mutex>

namespace zelplatform {

namespace {

struct Entry {
    CLSID classId;
    IUnknown* object;
};

// One table of entries by token, under one lock; later registrations of a
// class win.
class Table {
public:
    // Tokens start at 1 and rise, so the map's key order is the order of registration, which find
    // relies on. Both tables count separately, so a token means something only to the table that
    // issued it.
    DWORD add(REFCLSID classId, IUnknown* object) {
        object->AddRef();
        std::lock_guard<std::mutex> hold(lock_);
        const DWORD token = ++last_;
        entries_[token] = Entry{classId, object};
        return token;
    }

    bool remove(DWORD token) {
        IUnknown* released = nullptr;
        {
            std::lock_guard<std::mutex> hold(lock_);
            auto found = entries_.find(token);
            if (found == entries_.end())
                return false;
            released = found->second.object;
            entries_.erase(found);
        }
        released->Release();  // outside the lock: it may destroy the object
        return true;
    }

    // The newest object of the class with a reference added, or null.
    IUnknown* find(REFCLSID classId) {
        std::lock_guard<std::mutex> hold(lock_);
        // Walks from the highest token down, so with tokens 1 and 4 for one class the object under
        // 4 is returned.
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
            if (it->second.classId == classId) {
                // The reference is added while the lock is held; otherwise a remove on another
                // thread could release the last one before the caller has its own.
                it->second.object->AddRef();
                return it->second.object;
            }
        return nullptr;
    }

private:
    std::mutex lock_;
    DWORD last_ = 0;
    std::map<DWORD, Entry> entries_;
};

Table& runningObjects() {
    static Table table;
    return table;
}

Table& classObjects() {
    static Table table;
    return table;
}

}  // namespace

HRESULT RegisterActiveObject(IUnknown* object, REFCLSID classId, DWORD, DWORD* token) {
    if (!object || !token)
        return E_INVALIDARG;
    *token = runningObjects().add(classId, object);
    return S_OK;
}

// A token works once: revoking it again finds no entry and gives E_INVALIDARG.
HRESULT RevokeActiveObject(DWORD token, void*) {
    return runningObjects().remove(token) ? S_OK : E_INVALIDARG;
}

HRESULT GetActiveObject(REFCLSID classId, void*, IUnknown** object) {
    if (!object)
        return E_POINTER;
    *object = runningObjects().find(classId);
    return *object ? S_OK : MK_E_UNAVAILABLE;
}

HRESULT CoRegisterClassObject(REFCLSID classId, IUnknown* factory, DWORD, DWORD, DWORD* token) {
    if (!factory || !token)
        return E_INVALIDARG;
    *token = classObjects().add(classId, factory);
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD token) { return classObjects().remove(token) ? S_OK : E_INVALIDARG; }

HRESULT CoCreateInstance(REFCLSID classId, IUnknown* outer, DWORD context, REFIID riid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    IClassFactory* factory = nullptr;
    if (IUnknown* registered = classObjects().find(classId)) {
        // A registered object that does not offer IClassFactory ends the call with its error; the
        // store is not tried as a second choice.
        const HRESULT hr = registered->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&factory));
        registered->Release();
        if (FAILED(hr))
            return hr;
    } else {
        // The store serves only in-process requests without an outer object, since
        // CreateFromClassStore has no way to pass one on.
        if (!(context & CLSCTX_INPROC_SERVER) || outer)
            return REGDB_E_CLASSNOTREG;
        const std::string path = defaultRegistryStorePath();
        std::unique_ptr<Registry> store = path.empty() ? nullptr : openRegistryStore(path);
        return store ? CreateFromClassStore(*store, classId, riid, object) : REGDB_E_CLASSNOTREG;
    }
    const HRESULT hr = factory->CreateInstance(outer, riid, object);
    factory->Release();
    return hr;
}

}  // namespace zelplatform
