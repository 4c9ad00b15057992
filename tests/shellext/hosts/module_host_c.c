/* A host in plain C: loads the component module at run time and checks
   its class object, interface map, identity, reference counts and unload
   answers through nothing but the binary contract.
   usage: zel_module_host_c MODULE */

#include "shellext/zel_shell_ext.h"

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

/* Shared by the checks in main; a single failure is enough to make the exit status 1. */
static int failures = 0;
static int passes = 0;

/* Counts and reports but does not stop the program. Code that depends on a checked pointer
   therefore has to test it again before using it. */
static void check(int ok, const char* what) {
    if (ok) {
        ++passes;
    } else {
        ++failures;
        fprintf(stderr, "FAILED: %s\n", what);
    }
}

/* The result starts as a non-null dummy so that a refused query can be seen to clear it. On
   success the caller owns one reference and must release it. */
static IUnknown* query(IUnknown* object, const IID* iid, HRESULT* hr) {
    void* out = (void*)1;
    *hr = object->lpVtbl->QueryInterface(object, iid, &out);
    return (IUnknown*)out;
}

int main(int argc, char** argv) {
    static const CLSID clsid = ZEL_CLSID_ZELSHELLEXT_INIT;
    /* An interface identifier stands in as a class identifier: well-formed, but not a class the
       module offers. */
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
    module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 1;
    }
    *(void**)&getClassObject = dlsym(module, "DllGetClassObject");
    *(void**)&canUnloadNow = dlsym(module, "DllCanUnloadNow");
    check(getClassObject != NULL && canUnloadNow != NULL, "entry points exported");
    /* Looks up one internal C++ function by its mangled name. Finding it would mean that the
       module exports more than its entry points. */
    check(dlsym(module, "_ZN8ZELShell16ModuleLockCountEv") == NULL, "nothing else exported");
    if (!getClassObject || !canUnloadNow)
        return 1;

    out = (void*)1;
    check(getClassObject(&otherClass, &iidFactory, &out) == CLASS_E_CLASSNOTAVAILABLE && out == NULL,
          "another class is not available");
    check(getClassObject(&clsid, &iidFactory, (void**)&factory) == S_OK && factory != NULL, "class object");
    if (!factory)
        return 1;
    /* Asked before an instance exists, so a class object that counted towards the module's lock
       would show up here. */
    check(canUnloadNow() == S_OK, "a class object alone does not hold the module");

    check(factory->lpVtbl->CreateInstance(factory, NULL, &iidUnknown, (void**)&object) == S_OK && object,
          "CreateInstance(IUnknown)");
    if (!object)
        return 1;
    check(canUnloadNow() == S_FALSE, "a live object holds the module");

    /* IPersist is the base of IPersistFile, yet asking for it by its own identifier must be
       refused. */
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
            /* COM requires that asking for IUnknown through any interface of an object gives the
               same pointer. object was obtained as IUnknown, so it is the pointer to compare with. */
            identity = query(i, &iidUnknown, &hr);
            check(hr == S_OK && identity == object, "IUnknown identity through each interface");
            if (identity)
                identity->lpVtbl->Release(identity);
            /* Both references taken in this round are given back. Otherwise the exact counts
               checked after the loop would be too high. */
            i->lpVtbl->Release(i);
        }
    }

    /* The creating reference is the one outstanding, so adding one gives 2 and releasing it gives
       1. */
    check(object->lpVtbl->AddRef(object) == 2, "AddRef counts");
    check(object->lpVtbl->Release(object) == 1, "Release counts");

    /* The lock is taken before the last release. Once the object is gone, the S_FALSE that follows
       can come from the lock alone. */
    check(factory->lpVtbl->LockServer(factory, 1) == S_OK, "LockServer(TRUE)");
    check(object->lpVtbl->Release(object) == 0, "last Release");
    check(canUnloadNow() == S_FALSE, "a server lock holds the module");
    factory->lpVtbl->LockServer(factory, 0);
    check(canUnloadNow() == S_OK, "the module may unload");
    /* The factory's function table lives in the module, so this call must come before dlclose. */
    factory->lpVtbl->Release(factory);

    dlclose(module);
    printf("%d passed, %d failed\n", passes, failures);
    /* 0 means that every check passed and 1 that a check or the loading failed; wrong usage
       returned 2 earlier. */
    return failures == 0 ? 0 : 1;
}
