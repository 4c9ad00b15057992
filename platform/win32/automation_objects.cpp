// The running-object table, class objects and CoCreateInstance as the
// system's (ole32): the authoring applications register there and are
// started by the system as local servers. The calling thread must be in an
// apartment (zelplatform/com_apartment.h).

#include "zelplatform/automation.h"

#include "automation_layout.h"
#include "automation_system.h"

#include <cstddef>

namespace zelplatform {

namespace sys = automation_system;

ZEL_ASSERT_OBJECT_LAYOUT();

HRESULT RegisterActiveObject(IUnknown* object, REFCLSID classId, DWORD flags, DWORD* token) {
    return sys::registerActiveObject(object, &classId, flags, token);
}

HRESULT RevokeActiveObject(DWORD token, void*) { return sys::revokeActiveObject(token); }

HRESULT GetActiveObject(REFCLSID classId, void*, IUnknown** object) {
    return sys::getActiveObject(&classId, reinterpret_cast<void**>(object));
}

HRESULT CoRegisterClassObject(REFCLSID classId, IUnknown* factory, DWORD context, DWORD flags, DWORD* token) {
    return sys::registerClassObject(&classId, factory, context, flags, token);
}

HRESULT CoRevokeClassObject(DWORD token) { return sys::revokeClassObject(token); }

HRESULT CoCreateInstance(REFCLSID classId, IUnknown* outer, DWORD context, REFIID riid, void** object) {
    return sys::createInstance(&classId, outer, context, &riid, object);
}

}  // namespace zelplatform
