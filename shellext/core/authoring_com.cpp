/*
 * Ties automation strings and variants to C++ lifetimes and makes late-bound calls with them. Each
 * holder frees its value in its destructor, and `put` empties it first so that a call can store a
 * new one. `DispatchCall` only borrows the values of its arguments, so the holders must live until
 * it returns.
 */
#include "authoring_com.h"

#include <algorithm>

namespace ZELShell {

OwnedString::OwnedString(const std::u16string& text)
    : text_(zelplatform::SysAllocStringLen(text.data(), UINT(text.size()))) {}

OwnedString::~OwnedString() { zelplatform::SysFreeString(text_); }

BSTR* OwnedString::put() {
    zelplatform::SysFreeString(text_);
    text_ = nullptr;
    return &text_;
}

// Takes the length stored with the string, so embedded zeros survive; a null string reads as
// empty.
std::u16string OwnedString::text() const {
    return text_ ? std::u16string(text_, zelplatform::SysStringLen(text_)) : std::u16string();
}

OwnedVariant::OwnedVariant() { zelplatform::VariantInit(&value_); }
OwnedVariant::~OwnedVariant() { zelplatform::VariantClear(&value_); }

// The bits are copied and the source is made empty, otherwise both destructors would free the same
// string or array.
OwnedVariant::OwnedVariant(OwnedVariant&& other) noexcept : value_(other.value_) {
    zelplatform::VariantInit(&other.value_);
}

VARIANT* OwnedVariant::put() {
    zelplatform::VariantClear(&value_);
    return &value_;
}

OwnedVariant OwnedVariant::text(const std::u16string& value) {
    OwnedVariant v;
    v.value_.vt = VT_BSTR;
    v.value_.bstrVal = zelplatform::SysAllocStringLen(value.data(), UINT(value.size()));
    return v;
}

OwnedVariant OwnedVariant::boolean(bool value) {
    OwnedVariant v;
    v.value_.vt = VT_BOOL;
    v.value_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

OwnedVariant OwnedVariant::int32(int32_t value) {
    OwnedVariant v;
    v.value_.vt = VT_I4;
    v.value_.lVal = value;
    return v;
}

// Automation marks an omitted optional argument by this error code inside the variant, not by an
// empty value.
OwnedVariant OwnedVariant::missing() {
    OwnedVariant v;
    v.value_.vt = VT_ERROR;
    v.value_.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

// For arguments a, b, c the array holds c, b, a, as Invoke expects. In a property put the new
// value comes last in `arguments` and so lands at index 0, where the named identifier set below
// applies to it.
HRESULT DispatchCall(IDispatch* target, DISPID member, WORD kind, std::vector<OwnedVariant>& arguments,
                     VARIANT* result) {
    if (!target)
        return E_POINTER;
    std::vector<VARIANT> reversed;
    reversed.reserve(arguments.size());
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it)
        reversed.push_back(it->get());  // shallow: the owners keep their values
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{};
    params.rgvarg = reversed.empty() ? nullptr : reversed.data();
    params.cArgs = UINT(reversed.size());
    if (kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    EXCEPINFO exception{};
    UINT argumentError = 0;
    if (result)
        zelplatform::VariantInit(result);
    const HRESULT hr = target->Invoke(member, IID_NULL, 0, kind, &params, result, &exception, &argumentError);
    // A server may put off filling in the exception's details; they must be complete before the
    // strings are freed and `scode` is read.
    if (hr == DISP_E_EXCEPTION && exception.pfnDeferredFillIn)
        exception.pfnDeferredFillIn(&exception);
    zelplatform::SysFreeString(exception.bstrSource);
    zelplatform::SysFreeString(exception.bstrDescription);
    zelplatform::SysFreeString(exception.bstrHelpFile);
    // The server's own error says more than the general DISP_E_EXCEPTION, which is returned only
    // when `scode` holds no failure.
    if (hr == DISP_E_EXCEPTION && FAILED(exception.scode))
        return exception.scode;
    return hr;
}

}  // namespace ZELShell
