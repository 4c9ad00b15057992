// The system's side of the automation layer: ole32's running-object table,
// class objects and CoCreateInstance, and oleaut32's strings, values and
// arrays, so that what crosses to another process or module is the
// system's own and is marshalled and freed by it.

#include "automation_system.h"

#include "automation_layout.h"

#include <windows.h>

#include <objbase.h>
#include <oleauto.h>

#include <cstring>
#include <limits>

namespace zelplatform {
namespace automation_system {

namespace layout = automation_layout;

// The system's types where automation_layout.h has ours.
ZEL_ASSERT_OBJECT_LAYOUT();
ZEL_ASSERT_VALUE_LAYOUT();
static_assert(sizeof(IDispatch) == layout::kInterface, "an interface is its table pointer");
ZEL_ASSERT_FIELD(VARIANT, pvRecord, layout::kVariantRecord);
ZEL_ASSERT_FIELD(VARIANT, pRecInfo, layout::kVariantRecordInfo);

namespace {

const GUID& guidOf(const void* id) { return *static_cast<const GUID*>(id); }
VARIANT* variantOf(void* value) { return static_cast<VARIANT*>(value); }
SAFEARRAY* arrayOf(const void* array) { return static_cast<SAFEARRAY*>(const_cast<void*>(array)); }
// The system's functions take indices without const; they only read them.
LONG* indicesOf(const std::int32_t* indices) {
    static_assert(sizeof(LONG) == sizeof(std::int32_t), "indices are 32-bit");
    return reinterpret_cast<LONG*>(const_cast<std::int32_t*>(indices));
}

// Bytes of one element, or 0 for a type our arrays do not hold.
std::uint64_t elementBytes(VARTYPE type) {
    switch (type) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        return 4;
    case VT_R8:
    case VT_I8:
    case VT_UI8:
    case VT_DATE:
    case VT_CY:
        return 8;
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return sizeof(void*);
    case VT_VARIANT:
        return sizeof(VARIANT);
    default:
        return 0;
    }
}

// The system keeps an array's size in 32 bits and does not check the
// product of its bounds, so a huge request would come back as a small
// block that the bounds overrun. Refuse what does not fit, with room for
// the descriptor a vector shares its block with.
bool fitsTheSystem(VARTYPE type, std::uint32_t dimensions, const SAFEARRAYBOUND* bounds) {
    const std::uint64_t limit = std::numeric_limits<std::uint32_t>::max() - 256u;
    std::uint64_t bytes = elementBytes(type);
    if (bytes == 0 || dimensions == 0 || !bounds)
        return false;
    for (std::uint32_t d = 0; d < dimensions; ++d) {
        bytes *= bounds[d].cElements;  // both factors below 2^32: no overflow
        if (bytes > limit)
            return false;
    }
    return true;
}

}  // namespace

char16_t* allocString(const char16_t* text, std::uint32_t length) {
    BSTR made = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text), length);
    // Without text the system leaves the characters as they come.
    if (made && !text)
        std::memset(made, 0, std::size_t(length) * sizeof(OLECHAR));
    return reinterpret_cast<char16_t*>(made);
}

void freeString(char16_t* text) { SysFreeString(reinterpret_cast<BSTR>(text)); }

std::uint32_t stringLength(const char16_t* text) {
    return SysStringLen(reinterpret_cast<BSTR>(const_cast<char16_t*>(text)));
}

void variantInit(void* value) { VariantInit(variantOf(value)); }

Result variantClear(void* value) { return VariantClear(variantOf(value)); }

Result variantCopy(void* target, const void* source) {
    // The system's declaration lacks the const; it only reads the source.
    return VariantCopy(variantOf(target), variantOf(const_cast<void*>(source)));
}

void* arrayCreate(std::uint16_t type, std::uint32_t dimensions, const void* bounds) {
    SAFEARRAYBOUND* given = static_cast<SAFEARRAYBOUND*>(const_cast<void*>(bounds));
    if (!fitsTheSystem(type, dimensions, given))
        return nullptr;
    return SafeArrayCreate(type, dimensions, given);
}

void* arrayCreateVector(std::uint16_t type, std::int32_t lowerBound, std::uint32_t elements) {
    SAFEARRAYBOUND bound;
    bound.cElements = elements;
    bound.lLbound = lowerBound;
    if (!fitsTheSystem(type, 1, &bound))
        return nullptr;
    return SafeArrayCreateVector(type, lowerBound, elements);
}

Result arrayDestroy(void* array) { return SafeArrayDestroy(arrayOf(array)); }

Result arrayCopy(const void* array, void** copy) {
    if (!copy)
        return E_POINTER;
    SAFEARRAY* made = nullptr;
    const HRESULT hr = SafeArrayCopy(arrayOf(array), &made);
    *copy = made;
    return hr;
}

Result arrayVartype(const void* array, std::uint16_t* type) {
    if (!array || !type)
        return E_INVALIDARG;
    return SafeArrayGetVartype(arrayOf(array), type);
}

std::uint32_t arrayDimensions(const void* array) { return array ? SafeArrayGetDim(arrayOf(array)) : 0; }

Result arrayLowerBound(const void* array, std::uint32_t dimension, std::int32_t* bound) {
    if (!array || !bound)
        return E_INVALIDARG;
    LONG value = 0;
    const HRESULT hr = SafeArrayGetLBound(arrayOf(array), dimension, &value);
    if (SUCCEEDED(hr))
        *bound = value;
    return hr;
}

Result arrayUpperBound(const void* array, std::uint32_t dimension, std::int32_t* bound) {
    if (!array || !bound)
        return E_INVALIDARG;
    LONG value = 0;
    const HRESULT hr = SafeArrayGetUBound(arrayOf(array), dimension, &value);
    if (SUCCEEDED(hr))
        *bound = value;
    return hr;
}

Result arrayPut(void* array, const std::int32_t* indices, const void* element) {
    if (!array || !indices)
        return E_INVALIDARG;
    return SafeArrayPutElement(arrayOf(array), indicesOf(indices), const_cast<void*>(element));
}

Result arrayGet(const void* array, const std::int32_t* indices, void* element) {
    if (!array || !indices || !element)
        return E_INVALIDARG;
    // A variant element is copied over what `element` holds: start it empty,
    // as our callers expect to hand in raw storage.
    VARTYPE type = VT_EMPTY;
    if (SUCCEEDED(SafeArrayGetVartype(arrayOf(array), &type)) && type == VT_VARIANT)
        VariantInit(variantOf(element));
    return SafeArrayGetElement(arrayOf(array), indicesOf(indices), element);
}

Result registerActiveObject(void* object, const void* classId, std::uint32_t flags, std::uint32_t* token) {
    if (!object || !classId || !token)
        return E_INVALIDARG;
    DWORD made = 0;
    const HRESULT hr = RegisterActiveObject(static_cast<IUnknown*>(object), guidOf(classId), flags, &made);
    *token = made;
    return hr;
}

Result revokeActiveObject(std::uint32_t token) { return RevokeActiveObject(token, nullptr); }

Result getActiveObject(const void* classId, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!classId)
        return E_INVALIDARG;
    IUnknown* found = nullptr;
    const HRESULT hr = GetActiveObject(guidOf(classId), nullptr, &found);
    *object = SUCCEEDED(hr) ? found : nullptr;
    return hr;
}

Result registerClassObject(const void* classId, void* factory, std::uint32_t context, std::uint32_t flags,
                           std::uint32_t* token) {
    if (!classId || !factory || !token)
        return E_INVALIDARG;
    DWORD made = 0;
    const HRESULT hr = CoRegisterClassObject(guidOf(classId), static_cast<IUnknown*>(factory), context, flags, &made);
    *token = made;
    return hr;
}

Result revokeClassObject(std::uint32_t token) { return CoRevokeClassObject(token); }

Result createInstance(const void* classId, void* outer, std::uint32_t context, const void* riid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!classId || !riid)
        return E_INVALIDARG;
    return CoCreateInstance(guidOf(classId), static_cast<IUnknown*>(outer), context, guidOf(riid), object);
}

}  // namespace automation_system
}  // namespace zelplatform
