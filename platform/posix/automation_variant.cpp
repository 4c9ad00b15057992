/*
 * Implements strings, arrays and tagged values as heap blocks whose bookkeeping sits just before
 * the address handed out: a string's byte length, an array's element type. Array elements and
 * tagged values share the same ownership rules: strings are duplicated, interfaces gain a
 * reference and numbers are copied as bytes. The array and value parts call each other, because an
 * array may hold VARIANTs and a VARIANT may hold an array. Freeing steps back over the hidden
 * header, so strings and arrays passed in must have been made by the functions here.
 */
#include "zelplatform/variant.h"

#include "zelplatform/shell_interfaces.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace zelplatform {

// ---- strings ----

namespace {

// The byte length sits in the 4 bytes before the first character; the
// block is 8-byte aligned so that the characters are too.
constexpr std::size_t kStringHeader = 8;

// With the 8-byte header the length fills bytes 4 to 7 of the block; bytes 0 to 3 are padding.
uint32_t* lengthOf(BSTR text) { return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(text) - 4); }

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    // Keeps header, characters and terminator together within 32 bits, so neither the stored byte
    // length nor the allocation size can wrap.
    if (length > (std::numeric_limits<uint32_t>::max() - kStringHeader - 2) / 2)
        return nullptr;
    const std::size_t bytes = std::size_t(length) * 2;
    // Three characters take 8 + 6 + 2 = 16 bytes: header, text and terminator.
    char* block = static_cast<char*>(std::malloc(kStringHeader + bytes + 2));
    if (!block)
        return nullptr;
    BSTR result = reinterpret_cast<BSTR>(block + kStringHeader);
    *lengthOf(result) = uint32_t(bytes);
    if (text)
        std::memcpy(result, text, bytes);
    else
        std::memset(result, 0, bytes);
    // The terminator is not counted in the stored length, which here stays 6 for three characters.
    result[length] = 0;
    return result;
}

// Stops at the first zero character; text with zeros inside has to go through SysAllocStringLen.
BSTR SysAllocString(const OLECHAR* text) {
    if (!text)
        return nullptr;
    UINT length = 0;
    while (text[length] != 0)
        ++length;
    return SysAllocStringLen(text, length);
}

void SysFreeString(BSTR text) {
    if (text)
        std::free(reinterpret_cast<char*>(text) - kStringHeader);
}

// Reads the stored length instead of searching for a terminator, so zeros inside the text count as
// characters.
UINT SysStringLen(BSTR text) { return text ? *lengthOf(text) / 2 : 0; }

// ---- arrays ----

namespace {

// The element type is kept in the 4 bytes before the descriptor.
constexpr std::size_t kArrayHeader = 16;

// The block starts 16 bytes before the descriptor, which puts the type at its bytes 12 and 13.
VARTYPE* typeOf(const SAFEARRAY* array) {
    return reinterpret_cast<VARTYPE*>(reinterpret_cast<char*>(const_cast<SAFEARRAY*>(array)) - 4);
}

// Decides which element types an array can have: a type that ends in the default case makes
// SafeArrayCreate return null. A new type that owns something also needs a case in clearElement
// and copyElement.
bool elementSize(VARTYPE type, ULONG* size, uint16_t* features) {
    *features = FADF_HAVEVARTYPE;
    switch (type) {
    case VT_UI1:
        *size = 1;
        return true;
    case VT_I2:
    case VT_BOOL:
        *size = 2;
        return true;
    case VT_I4:
        *size = 4;
        return true;
    case VT_R8:
        *size = 8;
        return true;
    case VT_BSTR:
        *size = sizeof(BSTR);
        *features |= FADF_BSTR;
        return true;
    case VT_UNKNOWN:
        *size = sizeof(IUnknown*);
        *features |= FADF_UNKNOWN;
        return true;
    case VT_DISPATCH:
        *size = sizeof(IDispatch*);
        *features |= FADF_DISPATCH;
        return true;
    case VT_VARIANT:
        *size = sizeof(VARIANT);
        *features |= FADF_VARIANT;
        return true;
    default:
        return false;
    }
}

bool elementCount(const SAFEARRAY* array, std::size_t* count) {
    std::size_t total = 1;
    for (uint16_t d = 0; d < array->cDims; ++d) {
        const std::size_t n = array->rgsabound[d].cElements;
        // Dividing first detects the overflow before the multiplication can wrap. A dimension of 0
        // elements skips the division and makes the total 0.
        if (n != 0 && total > std::numeric_limits<std::size_t>::max() / n)
            return false;
        total *= n;
    }
    *count = total;
    return true;
}

// Offset in elements of `indices` (first dimension first); false when one
// lies outside its bounds.
bool elementOffset(const SAFEARRAY* array, const LONG* indices, std::size_t* offset) {
    std::size_t at = 0;
    // The last dimension varies fastest and its bounds come first.
    for (uint16_t d = 0; d < array->cDims; ++d) {
        const SAFEARRAYBOUND& bound = array->rgsabound[array->cDims - 1 - d];
        // Subtracted in 64 bits, because an index of 2147483647 with a lower bound of -1 would
        // overflow a 32-bit difference.
        const int64_t relative = int64_t(indices[d]) - bound.lLbound;
        if (relative < 0 || relative >= int64_t(bound.cElements))
            return false;
        // For a 2 by 3 array with lower bounds 0, indices (1, 2) give 0 * 2 + 1 = 1, then 1 * 3 +
        // 2 = 5, the last of its six elements.
        at = at * bound.cElements + std::size_t(relative);
    }
    *offset = at;
    return true;
}

// Frees what a slot owns and leaves it null or VT_EMPTY, so that clearing it again does no harm.
// Number slots keep their old bytes.
void clearElement(VARTYPE type, void* slot) {
    switch (type) {
    case VT_BSTR:
        SysFreeString(*static_cast<BSTR*>(slot));
        *static_cast<BSTR*>(slot) = nullptr;
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        IUnknown* held = *static_cast<IUnknown**>(slot);
        if (held)
            held->Release();
        *static_cast<IUnknown**>(slot) = nullptr;
        break;
    }
    case VT_VARIANT:
        VariantClear(static_cast<VARIANT*>(slot));
        break;
    default:
        break;
    }
}

// Copies one element into `slot`, which holds nothing.
HRESULT copyElement(VARTYPE type, ULONG size, void* slot, const void* source) {
    switch (type) {
    case VT_BSTR: {
        const BSTR text = *static_cast<const BSTR*>(source);
        BSTR copy = text ? SysAllocStringLen(text, SysStringLen(text)) : nullptr;
        if (text && !copy)
            return E_OUTOFMEMORY;
        *static_cast<BSTR*>(slot) = copy;
        return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        IUnknown* held = *static_cast<IUnknown* const*>(source);
        if (held)
            held->AddRef();
        *static_cast<IUnknown**>(slot) = held;
        return S_OK;
    }
    case VT_VARIANT:
        // VariantCopy clears its target first, so the slot must be a valid empty value; a caller's
        // buffer from SafeArrayGetElement may hold arbitrary bytes.
        VariantInit(static_cast<VARIANT*>(slot));
        return VariantCopy(static_cast<VARIANT*>(slot), static_cast<const VARIANT*>(source));
    default:
        std::memcpy(slot, source, size);
        return S_OK;
    }
}

}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE type, UINT dimensions, const SAFEARRAYBOUND* bounds) {
    ULONG size = 0;
    uint16_t features = 0;
    // The limit of 64 dimensions matches the fixed bounds buffer in SafeArrayCopy; change both
    // together.
    if (dimensions == 0 || dimensions > 64 || !bounds || !elementSize(type, &size, &features))
        return nullptr;
    // SAFEARRAY already contains one bound, so three dimensions need room for only two more.
    const std::size_t descriptor = sizeof(SAFEARRAY) + (dimensions - 1) * sizeof(SAFEARRAYBOUND);
    char* block = static_cast<char*>(std::calloc(1, kArrayHeader + descriptor));
    if (!block)
        return nullptr;
    SAFEARRAY* array = reinterpret_cast<SAFEARRAY*>(block + kArrayHeader);
    *typeOf(array) = type;
    array->cDims = uint16_t(dimensions);
    array->fFeatures = features;
    array->cbElements = size;
    // Callers list the first dimension first and the descriptor stores it last, so the order is
    // reversed here.
    for (UINT d = 0; d < dimensions; ++d)
        array->rgsabound[dimensions - 1 - d] = bounds[d];
    std::size_t count = 0;
    if (!elementCount(array, &count) || count > std::numeric_limits<std::size_t>::max() / size) {
        std::free(block);
        return nullptr;
    }
    // An array with no elements is valid and keeps a null pvData.
    if (count != 0) {
        // Zeroed memory is already a valid empty element of each supported type: a null string or
        // interface, the number 0, or a VARIANT tagged VT_EMPTY, which is 0.
        array->pvData = std::calloc(count, size);
        if (!array->pvData) {
            std::free(block);
            return nullptr;
        }
    }
    return array;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG elements) {
    const SAFEARRAYBOUND bound = {elements, lowerBound};
    return SafeArrayCreate(type, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
    if (!array)
        return S_OK;
    // A locked array is refused before anything is freed, so the caller still owns it whole.
    if (array->cLocks != 0)
        return DISP_E_ARRAYISLOCKED;
    const VARTYPE type = *typeOf(array);
    std::size_t count = 0;
    // The result needs no check, since SafeArrayCreate refuses bounds whose product overflows.
    elementCount(array, &count);
    char* data = static_cast<char*>(array->pvData);
    for (std::size_t i = 0; data && i < count; ++i)
        clearElement(type, data + i * array->cbElements);
    std::free(array->pvData);
    std::free(reinterpret_cast<char*>(array) - kArrayHeader);
    return S_OK;
}

HRESULT SafeArrayCopy(const SAFEARRAY* array, SAFEARRAY** copy) {
    if (!copy)
        return E_POINTER;
    *copy = nullptr;
    if (!array)
        return S_OK;
    if (array->cDims == 0 || array->cDims > 64)
        return E_INVALIDARG;
    const VARTYPE type = *typeOf(array);
    SAFEARRAYBOUND bounds[64] = {};
    // Turns the stored order back to first dimension first, because SafeArrayCreate reverses it
    // again.
    for (uint16_t d = 0; d < array->cDims; ++d)
        bounds[d] = array->rgsabound[array->cDims - 1 - d];
    SAFEARRAY* made = SafeArrayCreate(type, array->cDims, bounds);
    if (!made)
        return E_OUTOFMEMORY;
    std::size_t count = 0;
    elementCount(array, &count);
    const char* from = static_cast<const char*>(array->pvData);
    char* to = static_cast<char*>(made->pvData);
    for (std::size_t i = 0; i < count; ++i) {
        const HRESULT hr = copyElement(type, array->cbElements, to + i * array->cbElements,
                                       from + i * array->cbElements);
        // Elements not reached yet are still zero, so destroying the half-filled copy releases
        // only what was copied.
        if (FAILED(hr)) {
            SafeArrayDestroy(made);
            return hr;
        }
    }
    *copy = made;
    return S_OK;
}

HRESULT SafeArrayGetVartype(const SAFEARRAY* array, VARTYPE* type) {
    if (!array || !type)
        return E_INVALIDARG;
    *type = *typeOf(array);
    return S_OK;
}

UINT SafeArrayGetDim(const SAFEARRAY* array) { return array ? array->cDims : 0; }

HRESULT SafeArrayGetLBound(const SAFEARRAY* array, UINT dimension, LONG* bound) {
    if (!array || !bound)
        return E_INVALIDARG;
    // Dimension 1 of a three-dimensional array is stored at index 3 - 1 = 2, and dimension 3 at
    // index 0.
    if (dimension < 1 || dimension > array->cDims)
        return DISP_E_BADINDEX;
    *bound = array->rgsabound[array->cDims - dimension].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(const SAFEARRAY* array, UINT dimension, LONG* bound) {
    if (!array || !bound)
        return E_INVALIDARG;
    if (dimension < 1 || dimension > array->cDims)
        return DISP_E_BADINDEX;
    // The upper bound is inclusive: 5 elements from 1 give 5, while an empty dimension from 0
    // gives -1, one below its lower bound.
    const SAFEARRAYBOUND& b = array->rgsabound[array->cDims - dimension];
    *bound = LONG(int64_t(b.lLbound) + int64_t(b.cElements) - 1);
    return S_OK;
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, const void* element) {
    if (!array || !indices)
        return E_INVALIDARG;
    std::size_t offset = 0;
    if (!elementOffset(array, indices, &offset))
        return DISP_E_BADINDEX;
    const VARTYPE type = *typeOf(array);
    void* slot = static_cast<char*>(array->pvData) + offset * array->cbElements;
    // A string and an interface are handed over as the value itself.
    const void* source = element;
    // copyElement expects the address of a slot that holds the pointer, so the parameter's own
    // address is passed. A null string or interface is therefore a valid element, while a null
    // address for a number or VARIANT is an error.
    if (type == VT_BSTR || type == VT_UNKNOWN || type == VT_DISPATCH)
        source = &element;
    else if (!element)
        return E_INVALIDARG;
    clearElement(type, slot);
    return copyElement(type, array->cbElements, slot, source);
}

HRESULT SafeArrayGetElement(const SAFEARRAY* array, const LONG* indices, void* element) {
    if (!array || !indices || !element)
        return E_INVALIDARG;
    std::size_t offset = 0;
    if (!elementOffset(array, indices, &offset))
        return DISP_E_BADINDEX;
    const VARTYPE type = *typeOf(array);
    const void* slot = static_cast<const char*>(array->pvData) + offset * array->cbElements;
    // The caller's buffer is overwritten without being cleared, so it must not own anything
    // beforehand.
    return copyElement(type, array->cbElements, element, slot);
}

// ---- values ----

void VariantInit(VARIANT* value) {
    if (!value)
        return;
    std::memset(value, 0, sizeof *value);
    value->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* value) {
    if (!value)
        return E_INVALIDARG;
    // A by-reference value points at storage owned elsewhere, so it is only reset, with nothing
    // freed.
    if (!(value->vt & VT_BYREF)) {
        if (value->vt & VT_ARRAY) {
            // When the array is locked, the value returns unchanged and still owns it.
            const HRESULT hr = SafeArrayDestroy(value->parray);
            if (FAILED(hr))
                return hr;
        } else {
            switch (value->vt) {
            case VT_BSTR:
                SysFreeString(value->bstrVal);
                break;
            case VT_UNKNOWN:
            case VT_DISPATCH:
                if (value->punkVal)
                    value->punkVal->Release();
                break;
            default:
                break;
            }
        }
    }
    VariantInit(value);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* target, const VARIANT* source) {
    if (!target || !source)
        return E_INVALIDARG;
    if (target == source)
        return S_OK;
    // The duplicate is completed in a local first, so a failed allocation leaves the target as it
    // was. The plain assignment already carries numbers and by-reference pointers; the branches
    // below replace or add a reference to what is owned.
    VARIANT copy = *source;
    if (!(source->vt & VT_BYREF)) {
        if (source->vt & VT_ARRAY) {
            const HRESULT hr = SafeArrayCopy(source->parray, &copy.parray);
            if (FAILED(hr))
                return hr;
        } else if (source->vt == VT_BSTR && source->bstrVal) {
            // A null string skips this branch and stays null, so a null result here can only mean
            // that allocation failed.
            copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
            if (!copy.bstrVal)
                return E_OUTOFMEMORY;
        } else if ((source->vt == VT_UNKNOWN || source->vt == VT_DISPATCH) && source->punkVal) {
            source->punkVal->AddRef();
        }
    }
    VariantClear(target);
    *target = copy;
    return S_OK;
}

}  // namespace zelplatform
