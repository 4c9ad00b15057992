/*
 * Gives the host one class factory through which it creates shell extension objects. Creation
 * requests go on to CZELShellExt::Create, and server locks go to the module-wide lock instead of
 * the factory's own count.
 */
#include "zelshell/class_object.h"

#include "zelshell/module_lock.h"
#include "zelshell/shell_ext.h"

#include <atomic>

namespace ZELShell {

namespace {

// Lives as long as the module; references are counted for the host's
// benefit but never free it.
class ShellExtFactory : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory)
            return E_NOINTERFACE;
        *object = static_cast<IClassFactory*>(this);
        // The returned pointer carries a reference that the caller must release.
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override { return --references_; }

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
        return CZELShellExt::Create(outer, riid, object);
    }
    HRESULT LockServer(BOOL lock) override {
        if (lock)
            LockModule();
        else
            UnlockModule();
        return S_OK;
    }

private:
    // Starts at 1 for the static object itself.
    std::atomic<ULONG> references_{1};
};

}  // namespace

IClassFactory& ShellExtClassObject() {
    // Built on the first call; C++ makes that initialisation thread-safe.
    static ShellExtFactory factory;
    return factory;
}

}  // namespace ZELShell
