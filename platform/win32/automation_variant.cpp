// Automation's strings, values and arrays as the system's (oleaut32), so
// that a peer in another process or module reads and frees them as its
// own. Our types are handed over as they are, once their layout is
// checked against the figures the system's side checks too.

#include "zelplatform/variant.h"

#include "automation_layout.h"
#include "automation_system.h"

#include <cstddef>

namespace zelplatform {

namespace layout = automation_layout;
namespace sys = automation_system;

ZEL_ASSERT_VALUE_LAYOUT();
ZEL_ASSERT_FIELD(VARIANT, brecVal.pvRecord, layout::kVariantRecord);
ZEL_ASSERT_FIELD(VARIANT, brecVal.pRecInfo, layout::kVariantRecordInfo);

BSTR SysAllocString(const OLECHAR* text) {
    if (!text)
        return nullptr;
    UINT length = 0;
    while (text[length] != 0)
        ++length;
    return sys::allocString(text, length);
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) { return sys::allocString(text, length); }

void SysFreeString(BSTR text) { sys::freeString(text); }

UINT SysStringLen(BSTR text) { return text ? sys::stringLength(text) : 0; }

void VariantInit(VARIANT* value) {
    if (value)
        sys::variantInit(value);
}

HRESULT VariantClear(VARIANT* value) { return value ? sys::variantClear(value) : E_INVALIDARG; }

HRESULT VariantCopy(VARIANT* target, const VARIANT* source) {
    return target && source ? sys::variantCopy(target, source) : E_INVALIDARG;
}

SAFEARRAY* SafeArrayCreate(VARTYPE type, UINT dimensions, const SAFEARRAYBOUND* bounds) {
    return static_cast<SAFEARRAY*>(sys::arrayCreate(type, dimensions, bounds));
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG elements) {
    return static_cast<SAFEARRAY*>(sys::arrayCreateVector(type, lowerBound, elements));
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) { return array ? sys::arrayDestroy(array) : S_OK; }

HRESULT SafeArrayCopy(const SAFEARRAY* array, SAFEARRAY** copy) {
    if (!copy)
        return E_POINTER;
    *copy = nullptr;
    if (!array)
        return S_OK;
    void* made = nullptr;
    const HRESULT hr = sys::arrayCopy(array, &made);
    *copy = static_cast<SAFEARRAY*>(made);
    return hr;
}

HRESULT SafeArrayGetVartype(const SAFEARRAY* array, VARTYPE* type) { return sys::arrayVartype(array, type); }

UINT SafeArrayGetDim(const SAFEARRAY* array) { return sys::arrayDimensions(array); }

HRESULT SafeArrayGetLBound(const SAFEARRAY* array, UINT dimension, LONG* bound) {
    return sys::arrayLowerBound(array, dimension, bound);
}

HRESULT SafeArrayGetUBound(const SAFEARRAY* array, UINT dimension, LONG* bound) {
    return sys::arrayUpperBound(array, dimension, bound);
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, const void* element) {
    return sys::arrayPut(array, indices, element);
}

HRESULT SafeArrayGetElement(const SAFEARRAY* array, const LONG* indices, void* element) {
    return sys::arrayGet(array, indices, element);
}

}  // namespace zelplatform
