#pragma once

// The automation tests' call to their echo object, made the same way by the
// test and by the client process: method 1 with the string "plan-ü" and the
// string array {"Model", "Sheet-✓"}, which the echo answers as
// "plan-ü:Model,Sheet-✓". The arguments are cleared before it returns; the
// caller clears `result`.

#include "zelplatform/automation.h"
#include "zelplatform/shell_interfaces.h"
#include "zelplatform/variant.h"

namespace zelplatform {

inline HRESULT CallEcho(IDispatch* target, VARIANT* result) {
    VariantInit(result);
    SAFEARRAY* names = SafeArrayCreateVector(VT_BSTR, 0, 2);
    if (!names)
        return E_OUTOFMEMORY;
    const char16_t* given[] = {u"Model", u"Sheet-\u2713"};
    for (LONG i = 0; i < 2; ++i) {
        BSTR name = SysAllocString(given[i]);
        SafeArrayPutElement(names, &i, name);
        SysFreeString(name);
    }
    VARIANT arguments[2];  // last first
    VariantInit(&arguments[0]);
    VariantInit(&arguments[1]);
    arguments[0].vt = VT_ARRAY | VT_BSTR;
    arguments[0].parray = names;
    arguments[1].vt = VT_BSTR;
    arguments[1].bstrVal = SysAllocString(u"plan-\u00FC");
    DISPPARAMS params{};
    params.rgvarg = arguments;
    params.cArgs = 2;
    EXCEPINFO exception{};
    UINT argumentError = 0;
    const HRESULT hr = target->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &params, result, &exception, &argumentError);
    VariantClear(&arguments[0]);
    VariantClear(&arguments[1]);
    return hr;
}

}  // namespace zelplatform
