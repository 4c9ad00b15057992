// The loadable component: the entry points a host looks up by name, and
// the imaging session that lives exactly as long as the module.

#include "shellext/zel_shell_ext.h"
#include "zelshell/class_object.h"
#include "zelshell/imaging_session.h"
#include "zelshell/module_lock.h"
#include "zelshell/registrar.h"

#include "zelcore/ZELString.h"
#include "zelplatform/module_location.h"
#include "zelplatform/registry.h"


#ifdef _WIN32
// Exported by the module's .def file; DllMain (dll_main_win32.cpp) runs the
// start and stop routines.
#define ZEL_EXPORT extern "C"
#define ZEL_MODULE_START
#define ZEL_MODULE_STOP
#else
#define ZEL_EXPORT extern "C" __attribute__((visibility("default")))
#define ZEL_MODULE_START __attribute__((constructor))
#define ZEL_MODULE_STOP __attribute__((destructor))
#endif

namespace {

// A plain pointer: a static object's destructor could run before the
// module's stop routine at process exit.
ZELShell::ImagingSession* imaging = nullptr;

// Run by the loader, which serialises them, when the module is loaded into
// a process and when it is unloaded.
ZEL_MODULE_START void moduleStart() {
    try {
        imaging = new ZELShell::ImagingSession();
    } catch (...) {
        // Without a session no picture decodes; thumbnails fall back.
    }
}

ZEL_MODULE_STOP void moduleStop() {
    delete imaging;
    imaging = nullptr;
}

}  // namespace

#ifdef _WIN32
namespace ZELShell {
void StartModule() { moduleStart(); }
void StopModule() { moduleStop(); }
}  // namespace ZELShell
#endif

ZEL_EXPORT HRESULT DllGetClassObject(REFCLSID classId, REFIID riid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (classId != CLSID_ZELShellExt)
        return CLASS_E_CLASSNOTAVAILABLE;
    return ZELShell::ShellExtClassObject().QueryInterface(riid, object);
}

ZEL_EXPORT HRESULT DllCanUnloadNow() { return ZELShell::ModuleLockCount() == 0 ? S_OK : S_FALSE; }

#ifndef _WIN32
// Registration on Windows: registration_win32.cpp.
namespace {

// Registration goes to the current user's registry store.
std::unique_ptr<zelplatform::Registry> userStore() { return zelplatform::openUserRegistry(); }

}  // namespace

ZEL_EXPORT HRESULT DllRegisterServer() {
    try {
        auto store = userStore();
        // This module's own path, at its whole length.
        const std::string module = zelplatform::pathOfLoadingBinary();
        if (!store || module.empty())
            return E_FAIL;
        const ZELCore::ZELString wide(module.c_str());
        const char16_t* text = wide;
        return ZELShell::RegisterComponent(*store, text ? std::u16string(text) : std::u16string());
    } catch (...) {
        return E_FAIL;
    }
}

ZEL_EXPORT HRESULT DllUnregisterServer() {
    try {
        auto store = userStore();
        return store ? ZELShell::UnregisterComponent(*store) : E_FAIL;
    } catch (...) {
        return E_FAIL;
    }
}
#endif
