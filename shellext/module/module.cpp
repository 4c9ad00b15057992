// The loadable component: the entry points a host looks up by name, and
// the imaging session that lives exactly as long as the module.

#include "shellext/zel_shell_ext.h"
#include "zelshell/class_object.h"
#include "zelshell/imaging_session.h"
#include "zelshell/module_lock.h"


#define ZEL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// A plain pointer: a static object's destructor could run before the
// module's stop routine at process exit.
ZELShell::ImagingSession* imaging = nullptr;

// Run by the loader, which serialises them, when the module is loaded into
// a process and when it is unloaded.
__attribute__((constructor)) void moduleStart() {
    try {
        imaging = new ZELShell::ImagingSession();
    } catch (...) {
        // Without a session no picture decodes; thumbnails fall back.
    }
}

__attribute__((destructor)) void moduleStop() {
    delete imaging;
    imaging = nullptr;
}

}  // namespace

ZEL_EXPORT HRESULT DllGetClassObject(REFCLSID classId, REFIID riid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (classId != CLSID_ZELShellExt)
        return CLASS_E_CLASSNOTAVAILABLE;
    return ZELShell::ShellExtClassObject().QueryInterface(riid, object);
}

ZEL_EXPORT HRESULT DllCanUnloadNow() { return ZELShell::ModuleLockCount() == 0 ? S_OK : S_FALSE; }
