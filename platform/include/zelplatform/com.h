#ifndef ZELPLATFORM_COM_H
#define ZELPLATFORM_COM_H

/* The component object model's binary contract as this platform offers
   it: result codes, 16-byte identifiers and the interfaces every object
   and class object answer. Usable from C and C++. An interface pointer
   points at a pointer to a table of functions whose first argument is the
   interface pointer itself; the three IUnknown slots come first. In C++
   the table is the class's table of virtual functions, so interfaces
   declare no virtual destructor. */

#include <stdint.h>

typedef int32_t HRESULT;
typedef uint32_t ULONG;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef int32_t BOOL;
typedef uint32_t UINT;
typedef uint16_t WORD;
typedef uint32_t LCID;
typedef int32_t DISPID;
#ifdef __cplusplus
typedef char16_t OLECHAR;
#else
typedef uint16_t OLECHAR;
#endif
typedef OLECHAR WCHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef OLECHAR* LPWSTR;
typedef const OLECHAR* LPCWSTR;

typedef struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} GUID;
typedef GUID IID;
typedef GUID CLSID;

#ifdef __cplusplus
#define REFIID const IID&
#define REFCLSID const CLSID&
#else
#define REFIID const IID*
#define REFCLSID const CLSID*
#endif

#define ZEL_HRESULT(v) ((HRESULT)(v))
#define S_OK ZEL_HRESULT(0)
#define S_FALSE ZEL_HRESULT(1)
#define E_NOTIMPL ZEL_HRESULT(0x80004001u)
#define E_NOINTERFACE ZEL_HRESULT(0x80004002u)
#define E_POINTER ZEL_HRESULT(0x80004003u)
#define E_FAIL ZEL_HRESULT(0x80004005u)
#define E_PENDING ZEL_HRESULT(0x8000000Au)
#define E_UNEXPECTED ZEL_HRESULT(0x8000FFFFu)
#define E_OUTOFMEMORY ZEL_HRESULT(0x8007000Eu)
#define E_INVALIDARG ZEL_HRESULT(0x80070057u)
#define CLASS_E_NOAGGREGATION ZEL_HRESULT(0x80040110u)
#define CLASS_E_CLASSNOTAVAILABLE ZEL_HRESULT(0x80040111u)
#define DISP_E_MEMBERNOTFOUND ZEL_HRESULT(0x80020003u)
#define DISP_E_UNKNOWNNAME ZEL_HRESULT(0x80020006u)

/* Marks a function that calls objects another module made, perhaps in C:
   they carry no C++ type information for the undefined-behaviour
   sanitizer's check of dynamic types, though the call is by contract. */
#if defined(__GNUC__) || defined(__clang__)
#define ZEL_CALLS_FOREIGN_OBJECTS __attribute__((no_sanitize("vptr")))
#else
#define ZEL_CALLS_FOREIGN_OBJECTS
#endif

#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

/* Initialisers of the well-known identifiers. */
#define ZEL_IID_IUNKNOWN_INIT {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}
#define ZEL_IID_ICLASSFACTORY_INIT {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}
#define ZEL_IID_IPERSIST_INIT {0x0000010C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}
#define ZEL_IID_IPERSISTFILE_INIT {0x0000010B, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}
#define ZEL_IID_IDISPATCH_INIT {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}
#define ZEL_IID_ISHELLEXTINIT_INIT {0x000214E8, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}
#define ZEL_IID_ICONTEXTMENU_INIT {0x000214E4, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}
#define ZEL_IID_IEXTRACTIMAGE_INIT \
    {0xBB2E617C, 0x0920, 0x11D1, {0x9A, 0x0B, 0x00, 0xC0, 0x4F, 0xC2, 0xD6, 0xC1}}

#ifdef __cplusplus

#include <cstring>

inline bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

inline constexpr IID IID_IUnknown = ZEL_IID_IUNKNOWN_INIT;
inline constexpr IID IID_IClassFactory = ZEL_IID_ICLASSFACTORY_INIT;

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;  // objects are destroyed by Release, never through an interface
};

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;

protected:
    ~IClassFactory() = default;
};

#else

typedef struct IUnknown IUnknown;
typedef struct IUnknownVtbl {
    HRESULT (*QueryInterface)(IUnknown* self, REFIID riid, void** object);
    ULONG (*AddRef)(IUnknown* self);
    ULONG (*Release)(IUnknown* self);
} IUnknownVtbl;
struct IUnknown {
    const IUnknownVtbl* lpVtbl;
};

typedef struct IClassFactory IClassFactory;
typedef struct IClassFactoryVtbl {
    HRESULT (*QueryInterface)(IClassFactory* self, REFIID riid, void** object);
    ULONG (*AddRef)(IClassFactory* self);
    ULONG (*Release)(IClassFactory* self);
    HRESULT (*CreateInstance)(IClassFactory* self, IUnknown* outer, REFIID riid, void** object);
    HRESULT (*LockServer)(IClassFactory* self, BOOL lock);
} IClassFactoryVtbl;
struct IClassFactory {
    const IClassFactoryVtbl* lpVtbl;
};

#endif

#endif
