/*
 * Declares abstract interfaces whose virtual methods, in declaration order after those of their
 * base, form the function tables that host and handler call each other through. Adding, removing
 * or reordering one shifts the later slots and breaks binaries already built. A host calls
 * GetLocation before Extract on the same object.
 */
#pragma once

// The file manager's interfaces that a thumbnail handler implements, and
// automation's IDispatch, in the component object model's binary form.

#include "zelplatform/com.h"
#include "zelplatform/context_menu.h"
#include "zelplatform/handles.h"

// The signatures below use only pointers to these types, so incomplete declarations are enough.
struct ITypeInfo;
struct DISPPARAMS;
struct VARIANT;
struct EXCEPINFO;

struct SIZE {
    LONG cx;
    LONG cy;
};

// Being inline, each identifier is one object shared by every source file that includes it.
inline constexpr IID IID_IPersist = ZEL_IID_IPERSIST_INIT;
inline constexpr IID IID_IPersistFile = ZEL_IID_IPERSISTFILE_INIT;
inline constexpr IID IID_IDispatch = ZEL_IID_IDISPATCH_INIT;
inline constexpr IID IID_IShellExtInit = ZEL_IID_ISHELLEXTINIT_INIT;
inline constexpr IID IID_IContextMenu = ZEL_IID_ICONTEXTMENU_INIT;
inline constexpr IID IID_IExtractImage = ZEL_IID_IEXTRACTIMAGE_INIT;

// Flags of IExtractImage::GetLocation.
constexpr DWORD IEIFLAG_ASYNC = 0x0001;
// Flags are separate bits: both together make 0x0041.
constexpr DWORD IEIFLAG_ORIGSIZE = 0x0040;

struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID member, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params,
                           VARIANT* result, EXCEPINFO* exception, UINT* argumentError) = 0;

protected:
    // Protected, so holders of an interface pointer cannot delete the object and must call
    // Release.
    ~IDispatch() = default;
};

struct IPersist : IUnknown {
    virtual HRESULT GetClassID(CLSID* classId) = 0;

protected:
    ~IPersist() = default;
};

struct IPersistFile : IPersist {
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(LPCOLESTR fileName, DWORD mode) = 0;
    virtual HRESULT Save(LPCOLESTR fileName, BOOL remember) = 0;
    virtual HRESULT SaveCompleted(LPCOLESTR fileName) = 0;
    virtual HRESULT GetCurFile(LPOLESTR* fileName) = 0;

protected:
    ~IPersistFile() = default;
};

struct IExtractImage : IUnknown {
    virtual HRESULT GetLocation(LPWSTR pathBuffer, DWORD pathChars, DWORD* priority, const SIZE* size,
                                DWORD colourDepth, DWORD* flags) = 0;
    // Whoever receives the handle owns the bitmap.
    virtual HRESULT Extract(HBITMAP* bitmap) = 0;

protected:
    ~IExtractImage() = default;
};
