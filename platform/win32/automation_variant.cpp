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

static_assert(sizeof(HRESULT) == layout::kResult && sizeof(SCODE) == layout::kResult, "results");
static_assert(sizeof(ULONG) == layout::kNumber && sizeof(LONG) == layout::kNumber && sizeof(DWORD) == layout::kNumber &&
                  sizeof(UINT) == layout::kNumber && sizeof(DISPID) == layout::kNumber &&
                  sizeof(LCID) == layout::kNumber,
              "numbers");
static_assert(sizeof(OLECHAR) == layout::kCharacter && sizeof(VARTYPE) == layout::kShort &&
                  sizeof(VARIANT_BOOL) == layout::kShort && sizeof(WORD) == layout::kShort,
              "characters and short values");
static_assert(sizeof(VARIANT) == layout::kVariant, "VARIANT");
ZEL_ASSERT_FIELD(VARIANT, vt, layout::kVariantType);
ZEL_ASSERT_FIELD(VARIANT, llVal, layout::kVariantValue);
ZEL_ASSERT_FIELD(VARIANT, brecVal.pvRecord, layout::kVariantRecord);
ZEL_ASSERT_FIELD(VARIANT, brecVal.pRecInfo, layout::kVariantRecordInfo);
static_assert(offsetof(VARIANT, bstrVal) == layout::kVariantValue.offset &&
                  offsetof(VARIANT, parray) == layout::kVariantValue.offset &&
                  offsetof(VARIANT, llVal) == layout::kVariantValue.offset,
              "every value starts where the record does");
static_assert(sizeof(SAFEARRAYBOUND) == layout::kArrayBound, "SAFEARRAYBOUND");
ZEL_ASSERT_FIELD(SAFEARRAYBOUND, cElements, layout::kBoundElements);
ZEL_ASSERT_FIELD(SAFEARRAYBOUND, lLbound, layout::kBoundLower);
static_assert(sizeof(SAFEARRAY) == layout::kArray, "SAFEARRAY");
ZEL_ASSERT_FIELD(SAFEARRAY, cDims, layout::kArrayDims);
ZEL_ASSERT_FIELD(SAFEARRAY, fFeatures, layout::kArrayFeatures);
ZEL_ASSERT_FIELD(SAFEARRAY, cbElements, layout::kArrayElementSize);
ZEL_ASSERT_FIELD(SAFEARRAY, cLocks, layout::kArrayLocks);
ZEL_ASSERT_FIELD(SAFEARRAY, pvData, layout::kArrayData);
ZEL_ASSERT_FIELD(SAFEARRAY, rgsabound, layout::kArrayBounds);
static_assert(sizeof(DISPPARAMS) == layout::kDispParams, "DISPPARAMS");
ZEL_ASSERT_FIELD(DISPPARAMS, rgvarg, layout::kParamsArguments);
ZEL_ASSERT_FIELD(DISPPARAMS, rgdispidNamedArgs, layout::kParamsNamed);
ZEL_ASSERT_FIELD(DISPPARAMS, cArgs, layout::kParamsCount);
ZEL_ASSERT_FIELD(DISPPARAMS, cNamedArgs, layout::kParamsNamedCount);
static_assert(sizeof(EXCEPINFO) == layout::kExcepInfo, "EXCEPINFO");
ZEL_ASSERT_FIELD(EXCEPINFO, wCode, layout::kExcepCode);
ZEL_ASSERT_FIELD(EXCEPINFO, bstrSource, layout::kExcepSource);
ZEL_ASSERT_FIELD(EXCEPINFO, bstrDescription, layout::kExcepDescription);
ZEL_ASSERT_FIELD(EXCEPINFO, bstrHelpFile, layout::kExcepHelpFile);
ZEL_ASSERT_FIELD(EXCEPINFO, dwHelpContext, layout::kExcepHelpContext);
ZEL_ASSERT_FIELD(EXCEPINFO, pvReserved, layout::kExcepReserved);
ZEL_ASSERT_FIELD(EXCEPINFO, pfnDeferredFillIn, layout::kExcepFillIn);
ZEL_ASSERT_FIELD(EXCEPINFO, scode, layout::kExcepScode);
static_assert(VT_BSTR == layout::kTypeBstr && VT_ARRAY == layout::kTypeArray && VT_BYREF == layout::kTypeByRef,
              "the numbers both sides spell");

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
