#ifndef ZELPLATFORM_CONTEXT_MENU_H
#define ZELPLATFORM_CONTEXT_MENU_H

/* What a context-menu handler is given and answers, in binary form and
   usable from C: the selection as a data object holding a file list
   (CF_HDROP), menus, the invocation record, and the IShellExtInit and
   IContextMenu interfaces.

   A menu handle points at a host-made object whose first member is a
   table of functions, like an interface, so that any host (and the
   command-line tool) can hand the component a menu and read back what it
   inserted. Global memory is a block with its size; its bytes for
   CF_HDROP are a DROPFILES header followed by the names, each ended by a
   zero, the list ended by an empty name. */

#include "zelplatform/com.h"
#include "zelplatform/handles.h"

#include <stddef.h>
#include <stdint.h>

typedef uint16_t CLIPFORMAT;
typedef uintptr_t UINT_PTR;
typedef void* HWND;
typedef void* HKEY;
typedef const void* PCIDLIST_ABSOLUTE;

#define CF_HDROP 15
#define DVASPECT_CONTENT 1
#define TYMED_HGLOBAL 1

/* Flags of QueryContextMenu, InsertMenu and GetCommandString. */
#define CMF_DEFAULTONLY 0x0001
#define MF_STRING 0x0000
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800
#define GCS_VERBA 0x0000
#define GCS_HELPTEXTA 0x0001
#define GCS_VALIDATEA 0x0002
#define GCS_UNICODE 0x0004
#define GCS_VERBW 0x0004
#define GCS_HELPTEXTW 0x0005
#define GCS_VALIDATEW 0x0006

typedef struct ZELGlobalMemory {
    size_t size;
    unsigned char* bytes;
    int locks;
} ZELGlobalMemory;
typedef ZELGlobalMemory* HGLOBAL;
typedef HGLOBAL HDROP;

/* The head of a CF_HDROP block: `pFiles` is the offset of the first name,
   `fWide` says whether names are UTF-16 (else UTF-8 on this platform). */
typedef struct DROPFILES {
    DWORD pFiles;
    LONG ptX;
    LONG ptY;
    BOOL fNC;
    BOOL fWide;
} DROPFILES;

typedef struct FORMATETC {
    CLIPFORMAT cfFormat;
    void* ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
} FORMATETC;

/* With `pUnkForRelease` set, releasing the medium releases that object
   and leaves the memory to it; otherwise the memory is freed. */
typedef struct STGMEDIUM {
    DWORD tymed;
    HGLOBAL hGlobal;
    IUnknown* pUnkForRelease;
} STGMEDIUM;

typedef struct CMINVOKECOMMANDINFO {
    DWORD cbSize;
    DWORD fMask;
    HWND hwnd;
    const char* lpVerb; /* a command offset when its upper bits are zero */
    const char* lpParameters;
    const char* lpDirectory;
    int nShow;
    DWORD dwHotKey;
    void* hIcon;
} CMINVOKECOMMANDINFO;

typedef struct ZELMenu ZELMenu;
typedef ZELMenu* HMENU;
typedef struct ZELMenuVtbl {
    /* `flags` holds MF_BYPOSITION and MF_STRING or MF_SEPARATOR; `text`
       is null for a separator. Answers nonzero on success. */
    BOOL (*InsertMenuW)(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCWSTR text);
    /* The pictures beside an item, which stay the caller's. */
    BOOL (*SetMenuItemBitmaps)(HMENU menu, UINT position, UINT flags, HBITMAP unchecked, HBITMAP checked);
} ZELMenuVtbl;
struct ZELMenu {
    const ZELMenuVtbl* lpVtbl;
};

#define ZEL_IID_IDATAOBJECT_INIT {0x0000010E, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}

#ifdef __cplusplus

inline constexpr IID IID_IDataObject = ZEL_IID_IDATAOBJECT_INIT;

struct IDataObject : IUnknown {
    virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT QueryGetData(FORMATETC* format) = 0;
    virtual HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) = 0;
    virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
    virtual HRESULT EnumFormatEtc(DWORD direction, void** enumerator) = 0;
    virtual HRESULT DAdvise(FORMATETC* format, DWORD flags, void* sink, DWORD* connection) = 0;
    virtual HRESULT DUnadvise(DWORD connection) = 0;
    virtual HRESULT EnumDAdvise(void** enumerator) = 0;

protected:
    ~IDataObject() = default;
};

struct IShellExtInit : IUnknown {
    virtual HRESULT Initialize(PCIDLIST_ABSOLUTE folder, IDataObject* data, HKEY programKey) = 0;

protected:
    ~IShellExtInit() = default;
};

struct IContextMenu : IUnknown {
    virtual HRESULT QueryContextMenu(HMENU menu, UINT index, UINT firstId, UINT lastId, UINT flags) = 0;
    virtual HRESULT InvokeCommand(CMINVOKECOMMANDINFO* info) = 0;
    virtual HRESULT GetCommandString(UINT_PTR offset, UINT type, UINT* reserved, char* name, UINT size) = 0;

protected:
    ~IContextMenu() = default;
};

namespace zelplatform {

// What a handler does with the menu it is given: a host's menu object as
// above, and on Windows also the system's own menus. Answers nonzero on
// success, as the table's functions do.
bool menuIsUsable(HMENU menu);
BOOL menuInsertItem(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCWSTR text);
BOOL menuSetItemBitmaps(HMENU menu, UINT position, UINT flags, HBITMAP unchecked, HBITMAP checked);

}  // namespace zelplatform

#else

typedef struct IDataObject IDataObject;
typedef struct IDataObjectVtbl {
    HRESULT (*QueryInterface)(IDataObject* self, REFIID riid, void** object);
    ULONG (*AddRef)(IDataObject* self);
    ULONG (*Release)(IDataObject* self);
    HRESULT (*GetData)(IDataObject* self, FORMATETC* format, STGMEDIUM* medium);
    HRESULT (*GetDataHere)(IDataObject* self, FORMATETC* format, STGMEDIUM* medium);
    HRESULT (*QueryGetData)(IDataObject* self, FORMATETC* format);
    HRESULT (*GetCanonicalFormatEtc)(IDataObject* self, FORMATETC* in, FORMATETC* out);
    HRESULT (*SetData)(IDataObject* self, FORMATETC* format, STGMEDIUM* medium, BOOL release);
    HRESULT (*EnumFormatEtc)(IDataObject* self, DWORD direction, void** enumerator);
    HRESULT (*DAdvise)(IDataObject* self, FORMATETC* format, DWORD flags, void* sink, DWORD* connection);
    HRESULT (*DUnadvise)(IDataObject* self, DWORD connection);
    HRESULT (*EnumDAdvise)(IDataObject* self, void** enumerator);
} IDataObjectVtbl;
struct IDataObject {
    const IDataObjectVtbl* lpVtbl;
};

typedef struct IShellExtInit IShellExtInit;
typedef struct IShellExtInitVtbl {
    HRESULT (*QueryInterface)(IShellExtInit* self, REFIID riid, void** object);
    ULONG (*AddRef)(IShellExtInit* self);
    ULONG (*Release)(IShellExtInit* self);
    HRESULT (*Initialize)(IShellExtInit* self, PCIDLIST_ABSOLUTE folder, IDataObject* data, HKEY programKey);
} IShellExtInitVtbl;
struct IShellExtInit {
    const IShellExtInitVtbl* lpVtbl;
};

typedef struct IContextMenu IContextMenu;
typedef struct IContextMenuVtbl {
    HRESULT (*QueryInterface)(IContextMenu* self, REFIID riid, void** object);
    ULONG (*AddRef)(IContextMenu* self);
    ULONG (*Release)(IContextMenu* self);
    HRESULT (*QueryContextMenu)(IContextMenu* self, HMENU menu, UINT index, UINT firstId, UINT lastId, UINT flags);
    HRESULT (*InvokeCommand)(IContextMenu* self, CMINVOKECOMMANDINFO* info);
    HRESULT (*GetCommandString)(IContextMenu* self, UINT_PTR offset, UINT type, UINT* reserved, char* name,
                                UINT size);
} IContextMenuVtbl;
struct IContextMenu {
    const IContextMenuVtbl* lpVtbl;
};

#endif

#endif
