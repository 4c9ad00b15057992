#pragma once

// "Create by class identifier", as a file manager finds a component: the
// class's InprocServer32 in the registry names the module, which is loaded
// and asked for its class object through DllGetClassObject.

#include "zelplatform/com.h"
#include "zelplatform/registry.h"
#include "zelplatform/shared_library.h"

#include <memory>
#include <string>

namespace zelplatform {

// "{3B7E90A2-51D4-4C6B-A9E3-2F08D61C47B5}": upper-case hex in braces.
std::u16string guidToString(const GUID& guid);

// A new instance of `classId` answering `riid`. The module stays loaded in
// `module`, which must outlive the object. REGDB_E_CLASSNOTREG when the
// class or its module path is not registered, E_FAIL with `error` when
// the module cannot be loaded or has no entry point.
HRESULT createInstanceOfClass(Registry& registry, REFCLSID classId, REFIID riid, void** object,
                              std::unique_ptr<SharedLibrary>* module, std::string* error = nullptr);

#define REGDB_E_CLASSNOTREG ZEL_HRESULT(0x80040154u)

}  // namespace zelplatform
