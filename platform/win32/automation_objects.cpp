// The running-object table, class objects and CoCreateInstance as the
// system's (ole32): the authoring applications register there and are
// started by the system as local servers. The calling thread must be in an
// apartment (zelplatform/com_apartment.h).

#include "zelplatform/automation.h"

#include "automation_layout.h"
#include "automation_system.h"

#include <cstddef>

namespace zelplatform {

namespace layout = automation_layout;
namespace sys = automation_system;

static_assert(sizeof(GUID) == layout::kGuid, "GUID");
ZEL_ASSERT_FIELD(GUID, Data1, layout::kGuidData1);
ZEL_ASSERT_FIELD(GUID, Data2, layout::kGuidData2);
ZEL_ASSERT_FIELD(GUID, Data3, layout::kGuidData3);
ZEL_ASSERT_FIELD(GUID, Data4, layout::kGuidData4);
static_assert(sizeof(IUnknown) == layout::kInterface && sizeof(IClassFactory) == layout::kInterface,
              "an interface is its table pointer");
static_assert(sizeof(HRESULT) == layout::kResult && sizeof(DWORD) == layout::kNumber, "results and tokens");
static_assert(CLSCTX_ALL == layout::kContextAll && CLSCTX_LOCAL_SERVER == layout::kContextLocalServer &&
                  MK_E_UNAVAILABLE == layout::kUnavailable && REGDB_E_CLASSNOTREG == layout::kClassNotRegistered,
              "the numbers both sides spell");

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
