#pragma once

// Finding and creating automation objects by class identifier: the
// running-object table that applications register themselves in (and
// GetActiveObject reads), class objects registered by running servers,
// and CoCreateInstance, which asks those first and then the class store.
// On POSIX these tables live in the process; on Windows they are the
// system's, shared with other processes, and every thread that calls them
// must be in an apartment (zelplatform/com_apartment.h).

#include "zelplatform/class_activation.h"
#include "zelplatform/com.h"
#include "zelplatform/registry.h"

#define MK_E_UNAVAILABLE ZEL_HRESULT(0x800401E3u)

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_ALL = 0x17;

// How a registered class object serves: one instance, or any number.
constexpr DWORD REGCLS_SINGLEUSE = 0;
constexpr DWORD REGCLS_MULTIPLEUSE = 1;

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

// An in-process server named in the class store `classes`
// (HKEY_CLASSES_ROOT\\CLSID\\{class}\\InprocServer32), whose module is loaded
// and kept loaded for the life of the process: objects it made may live
// anywhere in it.
HRESULT CreateFromClassStore(Registry& classes, REFCLSID classId, REFIID riid, void** object);

// Asks the class objects of running servers, then, for in-process
// contexts, the user's registry store (on Windows: the system's classes,
// which may also start a local server).
// REGDB_E_CLASSNOTREG when no server of the class is known.
HRESULT CoCreateInstance(REFCLSID classId, IUnknown* outer, DWORD context, REFIID riid, void** object);

}  // namespace zelplatform
