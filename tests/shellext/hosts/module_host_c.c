/* A host in plain C: loads the component module at run time and checks
   its class object, interface map, identity, reference counts and unload
   answers, and its context menu (selection, entries, help texts, verbs),
   through nothing but the binary contract.
   usage: zel_module_host_c MODULE */

#include "shellext/zel_shell_ext.h"
#include "zelplatform/context_menu.h"

#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Both counters cover the whole run; main prints them at the end, and any failure makes the exit
   status 1. */
static int failures = 0;
static int passes = 0;

/* Counts and reports but does not stop the run, so a caller that needs a pointer for its next
   calls tests it again after the check and returns by itself. */
static void check(int ok, const char* what) {
    if (ok) {
        ++passes;
    } else {
        ++failures;
        fprintf(stderr, "FAILED: %s\n", what);
    }
}

/* Starts the result at 1 instead of NULL, so that a refusal passes the callers' NULL tests only if
   QueryInterface itself wrote NULL. On success the caller holds a new reference and has to release
   it. */
static IUnknown* query(IUnknown* object, const IID* iid, HRESULT* hr) {
    void* out = (void*)1;
    *hr = object->lpVtbl->QueryInterface(object, iid, &out);
    return (IUnknown*)out;
}

/* ---- a data object holding a file list, and a menu that records ---- */

typedef struct FileList {
    /* Must stay the first member: the FL_ functions cast the IDataObject pointer they are given
       straight back to FileList. */
    IDataObject face;
    /* Kept for checking only. The list lives on the stack of checkContextMenu, so reaching zero
       frees nothing. */
    ULONG references;
    ZELGlobalMemory memory;
    unsigned char bytes[1024];
} FileList;

/* Refuses every interface, IUnknown included, so the component has to manage with the IDataObject
   pointer that Initialize hands it. */
static HRESULT FL_QueryInterface(IDataObject* self, REFIID riid, void** object) {
    (void)self;
    (void)riid;
    *object = NULL;
    return E_NOINTERFACE;
}
static ULONG FL_AddRef(IDataObject* self) { return ++((FileList*)self)->references; }
static ULONG FL_Release(IDataObject* self) { return --((FileList*)self)->references; }
static HRESULT FL_GetData(IDataObject* self, FORMATETC* format, STGMEDIUM* medium) {
    FileList* list = (FileList*)self;
    /* tymed is a bit mask in the request, hence the test with &: a caller may accept other media
       as long as TYMED_HGLOBAL is among them. */
    if (format->cfFormat != CF_HDROP || !(format->tymed & TYMED_HGLOBAL))
        return E_INVALIDARG;
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = &list->memory;
    /* The memory stays ours: releasing the medium releases this object. */
    medium->pUnkForRelease = (IUnknown*)self;
    /* The reference that goes out with pUnkForRelease. Releasing the medium gives it back, which
       is how checkContextMenu can tell from a count of 1 that the component let go of the medium. */
    FL_AddRef(self);
    return S_OK;
}
static HRESULT FL_NotHere(IDataObject* self, FORMATETC* f, STGMEDIUM* m) {
    (void)self, (void)f, (void)m;
    return E_NOTIMPL;
}
static HRESULT FL_Query(IDataObject* self, FORMATETC* f) {
    (void)self, (void)f;
    return E_NOTIMPL;
}
static HRESULT FL_Canonical(IDataObject* self, FORMATETC* a, FORMATETC* b) {
    (void)self, (void)a, (void)b;
    return E_NOTIMPL;
}
static HRESULT FL_Set(IDataObject* self, FORMATETC* f, STGMEDIUM* m, BOOL r) {
    (void)self, (void)f, (void)m, (void)r;
    return E_NOTIMPL;
}
static HRESULT FL_Enum(IDataObject* self, DWORD d, void** e) {
    (void)self, (void)d, (void)e;
    return E_NOTIMPL;
}
static HRESULT FL_Advise(IDataObject* self, FORMATETC* f, DWORD d, void* s, DWORD* c) {
    (void)self, (void)f, (void)d, (void)s, (void)c;
    return E_NOTIMPL;
}
static HRESULT FL_Unadvise(IDataObject* self, DWORD c) {
    (void)self, (void)c;
    return E_NOTIMPL;
}
static HRESULT FL_EnumAdvise(IDataObject* self, void** e) {
    (void)self, (void)e;
    return E_NOTIMPL;
}
/* The initialisers are positional, so their order has to follow the members of IDataObjectVtbl. */
static const IDataObjectVtbl fileListTable = {FL_QueryInterface, FL_AddRef, FL_Release, FL_GetData,
                                              FL_NotHere, FL_Query, FL_Canonical, FL_Set,
                                              FL_Enum, FL_Advise, FL_Unadvise, FL_EnumAdvise};

/* Builds a CF_HDROP list of 8-bit (UTF-8) names. */
static void makeFileList(FileList* list, const char* const* names, int count) {
    DROPFILES head;
    /* The names begin right behind the header, at the same offset that pFiles announces. */
    size_t at = sizeof head;
    int k;
    /* Clears the whole list and sets the count back to 1, so a list may be built again only when
       nobody still holds a reference to it. */
    memset(list, 0, sizeof *list);
    list->face.lpVtbl = &fileListTable;
    list->references = 1;
    memset(&head, 0, sizeof head);
    head.pFiles = sizeof head;
    head.fWide = 0;
    memcpy(list->bytes, &head, sizeof head);
    for (k = 0; k < count; ++k) {
        /* The terminating null is copied too, as it separates one name from the next. Header,
           names and the closing null together have to fit into the 1024 bytes. */
        size_t n = strlen(names[k]) + 1;
        memcpy(list->bytes + at, names[k], n);
        at += n;
    }
    /* A further null ends the list. The two package names take 15 bytes each with their nulls, so
       the size becomes the header plus 31. With a count of 0 this null is all that follows the
       header. */
    list->bytes[at++] = 0;
    list->memory.size = at;
    list->memory.bytes = list->bytes;
}

typedef struct Recorded {
    /* First member for the same reason as in FileList: RM_Insert casts the menu handle back to
       Recorded. */
    ZELMenu face;
    int count;
    UINT_PTR ids[16];
    int separators[16];
} Recorded;

static BOOL RM_Insert(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCWSTR text) {
    Recorded* r = (Recorded*)menu;
    (void)text;
    /* The count doubles as the next expected position. An entry out of order, or not inserted by
       position, is refused and not recorded, so the checks on count then fail. */
    if (r->count >= 16 || !(flags & MF_BYPOSITION) || position != (UINT)r->count)
        return 0; /* this host checks that entries come in position order */
    r->ids[r->count] = id;
    r->separators[r->count] = (flags & MF_SEPARATOR) != 0;
    ++r->count;
    return 1;
}
static BOOL RM_Bitmaps(HMENU menu, UINT position, UINT flags, HBITMAP a, HBITMAP b) {
    (void)menu, (void)position, (void)flags, (void)a, (void)b;
    return 1;
}
static const ZELMenuVtbl recordedTable = {RM_Insert, RM_Bitmaps};

/* Works on one object throughout, because the selection taken by Initialize is what the following
   QueryContextMenu answers for. Both interface pointers are released at the end, leaving the
   reference count as main had it. */
static void checkContextMenu(IUnknown* object) {
    static const IID iidInit = ZEL_IID_ISHELLEXTINIT_INIT;
    static const IID iidMenu = ZEL_IID_ICONTEXTMENU_INIT;
    static const char* const packages[] = {"/nowhere/a.zel", "/nowhere/b.zel"};
    /* Differs from the list above only in its second name, .txt in place of .zel, which is enough
       for the menu to stay empty. */
    static const char* const mixed[] = {"/nowhere/a.zel", "/nowhere/t.txt"};
    IShellExtInit* init = NULL;
    IContextMenu* menu = NULL;
    FileList list;
    Recorded recorded;
    CMINVOKECOMMANDINFO info;
    OLECHAR wide[128];
    char narrow[128];
    HRESULT hr;

    object->lpVtbl->QueryInterface(object, &iidInit, (void**)&init);
    object->lpVtbl->QueryInterface(object, &iidMenu, (void**)&menu);
    check(init != NULL && menu != NULL, "IShellExtInit and IContextMenu answered");
    if (!init || !menu)
        return;

    makeFileList(&list, packages, 2);
    check(init->lpVtbl->Initialize(init, NULL, &list.face, NULL) == S_OK, "Initialize with two packages");
    /* GetData raised the count to 2. Back at 1, it shows both that the medium was released and
       that Initialize kept no reference to the data object. */
    check(list.references == 1, "the medium was released");
    memset(&recorded, 0, sizeof recorded);
    recorded.face.lpVtbl = &recordedTable;
    /* The answer is not the number of entries: it is 100 here with two entries recorded, and 100
       again below for the mixed selection with none. Id 1012 is the first id, 1000, plus offset
       12, the offset used for the help text and verb requests. */
    check(menu->lpVtbl->QueryContextMenu(menu, &recorded.face, 0, 1000, 1999, 0) == 100, "QueryContextMenu answers 100");
    check(recorded.count == 2 && recorded.ids[0] == 1012 && !recorded.separators[0] && recorded.separators[1],
          "mail entry then separator");
    /* Position 0 is passed again, and RM_Insert accepts that only while the count is 0. */
    recorded.count = 0;
    check(menu->lpVtbl->QueryContextMenu(menu, &recorded.face, 0, 1000, 1999, CMF_DEFAULTONLY) == 0 &&
              recorded.count == 0,
          "CMF_DEFAULTONLY adds nothing and answers 0");

    memset(wide, 0, sizeof wide);
    /* The interface takes a char pointer even for wide text, hence the cast; the size of 128
       counts characters, not bytes. */
    hr = menu->lpVtbl->GetCommandString(menu, 12, GCS_HELPTEXTW, NULL, (char*)wide, 128);
    check(hr == S_OK && wide[0] == 'S', "wide help text of offset 12");
    memset(narrow, 0, sizeof narrow);
    /* Offset 11 is not the entry recorded above, which has offset 12, so help text is answered for
       a command that the current menu does not show. */
    hr = menu->lpVtbl->GetCommandString(menu, 11, GCS_HELPTEXTA, NULL, narrow, sizeof narrow);
    check(hr == S_OK && strncmp(narrow, "Merges", 6) == 0, "8-bit help text of offset 11");
    hr = menu->lpVtbl->GetCommandString(menu, 12, GCS_VERBA, NULL, narrow, sizeof narrow);
    check(hr == E_INVALIDARG, "8-bit verb request refused");
    memset(wide, 0, sizeof wide);
    hr = menu->lpVtbl->GetCommandString(menu, 12, GCS_VERBW, NULL, (char*)wide, 128);
    check(hr == S_OK && wide[0] == 'S', "wide verb request answered");

    memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    info.lpVerb = "mail";
    check(menu->lpVtbl->InvokeCommand(menu, &info) == E_INVALIDARG, "string verbs refused");
    /* A verb given by offset travels as a small integer inside the pointer, whereas "mail" above
       is a real string address. Both forms have to be refused without running anything. */
    info.lpVerb = (const char*)(uintptr_t)40;
    check(menu->lpVtbl->InvokeCommand(menu, &info) == E_INVALIDARG, "unknown offset refused");

    makeFileList(&list, mixed, 2);
    check(init->lpVtbl->Initialize(init, NULL, &list.face, NULL) == S_OK, "second Initialize, mixed selection");
    /* The object still carried the two packages before the second Initialize, so an empty menu
       also shows that the earlier selection was replaced. */
    recorded.count = 0;
    check(menu->lpVtbl->QueryContextMenu(menu, &recorded.face, 0, 1000, 1999, 0) == 100 && recorded.count == 0,
          "a mixed selection is offered nothing");

    makeFileList(&list, mixed, 0);
    check(init->lpVtbl->Initialize(init, NULL, &list.face, NULL) == E_INVALIDARG, "an empty list is refused");

    menu->lpVtbl->Release(menu);
    init->lpVtbl->Release(init);
}

int main(int argc, char** argv) {
    static const CLSID clsid = ZEL_CLSID_ZELSHELLEXT_INIT;
    /* An interface identifier serves as a class identifier that the module does not know. */
    static const CLSID otherClass = ZEL_IID_IZELSHELLEXT_INIT;
    static const IID iidUnknown = ZEL_IID_IUNKNOWN_INIT;
    static const IID iidFactory = ZEL_IID_ICLASSFACTORY_INIT;
    static const IID iidPersist = ZEL_IID_IPERSIST_INIT;
    static const IID iidPersistFile = ZEL_IID_IPERSISTFILE_INIT;
    static const IID iidExtract = ZEL_IID_IEXTRACTIMAGE_INIT;
    static const IID iidDispatch = ZEL_IID_IDISPATCH_INIT;
    void* module;
    DllGetClassObjectFunction getClassObject;
    DllCanUnloadNowFunction canUnloadNow;
    IClassFactory* factory = NULL;
    IUnknown* object = NULL;
    IUnknown* i;
    IUnknown* identity;
    HRESULT hr;
    void* out;

    if (argc != 2) {
        fprintf(stderr, "usage: %s MODULE\n", argv[0]);
        return 2;
    }
    /* RTLD_NOW resolves all symbols here, so an unresolved function shows up as a load error and
       not in the middle of a check. RTLD_LOCAL keeps the module's names out of later symbol
       lookups. */
    module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 1;
    }
    *(void**)&getClassObject = dlsym(module, "DllGetClassObject");
    *(void**)&canUnloadNow = dlsym(module, "DllCanUnloadNow");
    check(getClassObject != NULL && canUnloadNow != NULL, "entry points exported");
    /* One mangled C++ name of the component stands for all its internals: if dlsym finds it,
       symbols are visible beyond the two entry points. */
    check(dlsym(module, "_ZN8ZELShell16ModuleLockCountEv") == NULL, "nothing else exported");
    if (!getClassObject || !canUnloadNow)
        return 1;

    /* A value other than NULL, so the check proves that a refusal clears the result. */
    out = (void*)1;
    check(getClassObject(&otherClass, &iidFactory, &out) == CLASS_E_CLASSNOTAVAILABLE && out == NULL,
          "another class is not available");
    check(getClassObject(&clsid, &iidFactory, (void**)&factory) == S_OK && factory != NULL, "class object");
    if (!factory)
        return 1;
    check(canUnloadNow() == S_OK, "a class object alone does not hold the module");

    check(factory->lpVtbl->CreateInstance(factory, NULL, &iidUnknown, (void**)&object) == S_OK && object,
          "CreateInstance(IUnknown)");
    if (!object)
        return 1;
    check(canUnloadNow() == S_FALSE, "a live object holds the module");

    i = query(object, &iidPersist, &hr);
    check(hr == E_NOINTERFACE && i == NULL, "IPersist is not answered");

    {
        const IID* answered[3];
        int k;
        answered[0] = &iidPersistFile;
        answered[1] = &iidExtract;
        answered[2] = &iidDispatch;
        for (k = 0; k < 3; ++k) {
            i = query(object, answered[k], &hr);
            check(hr == S_OK && i != NULL, "interface answered");
            if (!i)
                continue;
            identity = query(i, &iidUnknown, &hr);
            check(hr == S_OK && identity == object, "IUnknown identity through each interface");
            /* Each reference taken in this loop is given back, since the AddRef check below
               expects the count to go from exactly 1 to 2. */
            if (identity)
                identity->lpVtbl->Release(identity);
            i->lpVtbl->Release(i);
        }
    }

    check(object->lpVtbl->AddRef(object) == 2, "AddRef counts");
    check(object->lpVtbl->Release(object) == 1, "Release counts");

    checkContextMenu(object);

    /* The lock is taken before the last Release, so for a moment it is the only thing holding the
       module and can be checked by itself. */
    check(factory->lpVtbl->LockServer(factory, 1) == S_OK, "LockServer(TRUE)");
    check(object->lpVtbl->Release(object) == 0, "last Release");
    check(canUnloadNow() == S_FALSE, "a server lock holds the module");
    factory->lpVtbl->LockServer(factory, 0);
    check(canUnloadNow() == S_OK, "the module may unload");
    /* Must come before dlclose, because the class object's function table lies in the module. */
    factory->lpVtbl->Release(factory);

    dlclose(module);
    printf("%d passed, %d failed\n", passes, failures);
    return failures == 0 ? 0 : 1;
}
