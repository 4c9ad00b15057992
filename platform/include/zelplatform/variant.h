#pragma once

// Automation's data in its binary form: length-prefixed wide strings
// (BSTR), tagged values (VARIANT), self-describing arrays (SAFEARRAY) and
// the argument block of IDispatch::Invoke (DISPPARAMS). The layouts are
// the ones a late-bound peer expects: a VARIANT is 16 bytes in a 32-bit
// build and 24 in a 64-bit one, a BSTR points at its first character with
// the byte length in the 4 bytes before it.

#include "zelplatform/com.h"

#include <cstddef>
#include <cstdint>

struct IDispatch;

typedef uint16_t VARTYPE;
typedef int16_t VARIANT_BOOL;
typedef int32_t SCODE;
typedef OLECHAR* BSTR;
typedef double DATE;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

#define DISP_E_PARAMNOTFOUND ZEL_HRESULT(0x80020004u)
#define DISP_E_TYPEMISMATCH ZEL_HRESULT(0x80020005u)
#define DISP_E_BADVARTYPE ZEL_HRESULT(0x80020008u)
#define DISP_E_EXCEPTION ZEL_HRESULT(0x80020009u)
#define DISP_E_BADINDEX ZEL_HRESULT(0x8002000Bu)
#define DISP_E_ARRAYISLOCKED ZEL_HRESULT(0x8002000Du)
#define DISP_E_BADPARAMCOUNT ZEL_HRESULT(0x8002000Eu)
#define DISP_E_PARAMNOTOPTIONAL ZEL_HRESULT(0x8002000Fu)

struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};

// Bounds are kept last dimension first, as the peers read them.
struct SAFEARRAY {
    uint16_t cDims;
    uint16_t fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void* pvData;
    SAFEARRAYBOUND rgsabound[1];
};

constexpr uint16_t FADF_HAVEVARTYPE = 0x0080;
constexpr uint16_t FADF_BSTR = 0x0100;
constexpr uint16_t FADF_UNKNOWN = 0x0200;
constexpr uint16_t FADF_DISPATCH = 0x0400;
constexpr uint16_t FADF_VARIANT = 0x0800;

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        int64_t llVal;
        LONG lVal;
        uint8_t bVal;
        int16_t iVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        int32_t intVal;
        uint32_t uintVal;
        ULONG ulVal;
        LONG* plVal;
        VARIANT_BOOL* pboolVal;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        VARIANT* pvarVal;
        void* byref;
        struct {
            void* pvRecord;
            void* pRecInfo;
        } brecVal;
    };
};
typedef VARIANT VARIANTARG;

static_assert(sizeof(VARIANT) == 8 + 2 * sizeof(void*), "VARIANT has the peers' size");

// Arguments come last first: rgvarg[cArgs - 1] is the first argument. A
// property put names its value DISPID_PROPERTYPUT.
struct DISPPARAMS {
    VARIANTARG* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};

// The interface identifier IDispatch::Invoke is given.
inline constexpr IID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;
constexpr DISPID DISPID_PROPERTYPUT = -3;

namespace zelplatform {

// Strings. A null BSTR is the empty string; lengths are in characters.
BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);  // text may be null: zeroed
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);

// Values. Clearing frees what the value owns (a string, an array, a
// reference) and leaves VT_EMPTY; copying duplicates it.
void VariantInit(VARIANT* value);
HRESULT VariantClear(VARIANT* value);
HRESULT VariantCopy(VARIANT* target, const VARIANT* source);

// Arrays of VT_I2, VT_I4, VT_R8, VT_BOOL, VT_BSTR, VT_VARIANT, VT_UNKNOWN,
// VT_DISPATCH and VT_UI1 elements. Null when the type is not supported,
// a dimension count is 0 or the size overflows (on Windows, where these
// are the system's arrays: when it does not fit in 32 bits).
SAFEARRAY* SafeArrayCreate(VARTYPE type, UINT dimensions, const SAFEARRAYBOUND* bounds);
SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG elements);
HRESULT SafeArrayDestroy(SAFEARRAY* array);
HRESULT SafeArrayCopy(const SAFEARRAY* array, SAFEARRAY** copy);
HRESULT SafeArrayGetVartype(const SAFEARRAY* array, VARTYPE* type);
UINT SafeArrayGetDim(const SAFEARRAY* array);
// Dimensions count from 1, first dimension first.
HRESULT SafeArrayGetLBound(const SAFEARRAY* array, UINT dimension, LONG* bound);
HRESULT SafeArrayGetUBound(const SAFEARRAY* array, UINT dimension, LONG* bound);
// One index per dimension, first dimension first. A BSTR element is given
// as the BSTR itself, an interface as its pointer, a VARIANT and a number
// by address; the array keeps its own copy. Reading gives a copy the caller
// frees.
HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, const void* element);
HRESULT SafeArrayGetElement(const SAFEARRAY* array, const LONG* indices, void* element);

}  // namespace zelplatform
