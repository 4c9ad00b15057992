#pragma once

// Finding and creating automation objects by class identifier: the
// running-object table that applications register themselves in (and
// GetActiveObject reads), class objects registered by running servers,
// and CoCreateInstance, which asks those first and then the class store.

#include "zelplatform/com.h"

#include <string>

#define MK_E_UNAVAILABLE ZEL_HRESULT(0x800401E3u)
#define REGDB_E_CLASSNOTREG ZEL_HRESULT(0x80040154u)

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_ALL = 0x17;

namespace zelplatform {

// The running-object table. Registering holds a reference until revoked.
HRESULT RegisterActiveObject(IUnknown* object, REFCLSID classId, DWORD flags, DWORD* token);
HRESULT RevokeActiveObject(DWORD token, void* reserved);
// MK_E_UNAVAILABLE when nothing runs under the class identifier.
HRESULT GetActiveObject(REFCLSID classId, void* reserved, IUnknown** object);

// Class objects of servers that run now (an application started for
// automation registers its factory here). Registering holds a reference.
HRESULT CoRegisterClassObject(REFCLSID classId, IUnknown* factory, DWORD context, DWORD flags, DWORD* token);
HRESULT CoRevokeClassObject(DWORD token);

// Where CoCreateInstance looks after the registered class objects: the
// class store's in-process servers. Answers a class object or a failure
// (REGDB_E_CLASSNOTREG when the store does not know the class). Without
// one set, the user's registry store is asked (ClassObjectFromStore).
using ClassStoreLookup = HRESULT (*)(REFCLSID classId, DWORD context, IClassFactory** factory);
void SetClassStoreLookup(ClassStoreLookup lookup);

// The class object of an in-process server named in the registry store
// file `storePath`: HKEY_CLASSES_ROOT\CLSID\{class}\InprocServer32 names
// the module, which is loaded (and kept loaded) and asked through its
// DllGetClassObject.
HRESULT ClassObjectFromStore(const std::string& storePath, REFCLSID classId, IClassFactory** factory);

// "{5D8A2E61-3B7C-4F09-8E14-A96C0B7D2F35}".
std::u16string GuidText(const GUID& guid);

// REGDB_E_CLASSNOTREG when no server of the class is known.
HRESULT CoCreateInstance(REFCLSID classId, IUnknown* outer, DWORD context, REFIID riid, void** object);

}  // namespace zelplatform
