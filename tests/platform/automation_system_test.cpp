// The automation layer on the system's component run time: objects and
// class objects in the system's tables, servers the system loads, strings
// and arrays that the system's own functions read, marshal and free. The
// main thread is in an apartment (tests/windows/main_apartment.cpp).
#ifdef _WIN32

#include "../../platform/doubles/authoring_doubles.h"
#include "echo_call.h"
#include "system_probe.h"
#include "zelplatform/automation.h"
#include "zelplatform/cad_automation.h"
#include "zelplatform/com_apartment.h"
#include "zelplatform/files.h"
#include "zelplatform/module_location.h"
#include "zelplatform/registry.h"
#include "zelplatform/variant.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace zelplatform {
namespace {

// The tests run side by side, each in a process of its own, and the
// system's tables are the prefix's: each test has classes of its own.
constexpr CLSID kRunningClass = {0x7A3C0D51, 0x1E2F, 0x4B6A, {0x9C, 0x10, 0x5E, 0x44, 0x21, 0x0B, 0x8D, 0x01}};
constexpr CLSID kServedClass = {0x7A3C0D51, 0x1E2F, 0x4B6A, {0x9C, 0x10, 0x5E, 0x44, 0x21, 0x0B, 0x8D, 0x02}};
constexpr CLSID kEchoClass = {0x7A3C0D51, 0x1E2F, 0x4B6A, {0x9C, 0x10, 0x5E, 0x44, 0x21, 0x0B, 0x8D, 0x03}};
// This class and the next are registered for the separate client process, while the ones above
// serve callers inside the test's own process.
constexpr CLSID kRemoteEchoClass = {0x7A3C0D51, 0x1E2F, 0x4B6A, {0x9C, 0x10, 0x5E, 0x44, 0x21, 0x0B, 0x8D, 0x04}};
constexpr CLSID kRemoteServedClass = {0x7A3C0D51, 0x1E2F, 0x4B6A, {0x9C, 0x10, 0x5E, 0x44, 0x21, 0x0B, 0x8D, 0x05}};
// Nothing registers this class, so a lookup in a working apartment has a known answer,
// MK_E_UNAVAILABLE.
constexpr CLSID kNobodysClass = {0x7A3C0D51, 0x1E2F, 0x4B6A, {0x9C, 0x10, 0x5E, 0x44, 0x21, 0x0B, 0x8D, 0x06}};

// Uses the stored length and not the terminator, so zero units inside the text survive. A null
// BSTR counts as the empty string.
std::u16string textOf(BSTR text) { return text ? std::u16string(text, SysStringLen(text)) : std::u16string(); }

TEST(SystemAutomation, StringsAreTheSystemsOwnBothWays) {
    const std::u16string plan = u"plan-\u00FC\u2713";
    BSTR ours = SysAllocString(plan.c_str());
    ASSERT_NE(ours, nullptr);
    uint32_t prefix = 0;
    // A BSTR points at its first character, and the four bytes before it hold the length in bytes
    // without the terminator. The text has 7 units, so both this read and the system's own
    // function must give 14.
    std::memcpy(&prefix, reinterpret_cast<char*>(ours) - 4, 4);
    EXPECT_EQ(prefix, 2 * plan.size());
    EXPECT_EQ(system_probe::stringBytes(ours), 2 * plan.size());
    system_probe::freeString(ours);  // the system frees what we made

    char16_t* theirs = system_probe::allocString(u"Sheet1");
    EXPECT_EQ(textOf(theirs), u"Sheet1");
    SysFreeString(theirs);  // and we free what it made

    // Without source text the length still counts. The comparison reads four units, the three
    // asked for and the terminator behind them, and expects zeros throughout.
    BSTR blank = SysAllocStringLen(nullptr, 3);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(SysStringLen(blank), 3u);
    EXPECT_EQ(std::u16string(blank, 4), std::u16string(4, u'\0'));
    SysFreeString(blank);
}

TEST(SystemAutomation, ValuesAndArraysSurviveTheSystemsCopies) {
    // A VT_ARRAY | VT_BSTR value as the CAD route builds it, and an array
    // of variants, each copied by the system and read back.
    SAFEARRAY* names = SafeArrayCreateVector(VT_BSTR, 0, 2);
    ASSERT_NE(names, nullptr);
    const char16_t* given[] = {u"Model", u"Sheet-\u00FC"};
    for (LONG i = 0; i < 2; ++i) {
        BSTR name = SysAllocString(given[i]);
        // The array stores a copy of the string, so the original is freed in the same turn;
        // keeping it would leak, and the array does not depend on it.
        ASSERT_EQ(SafeArrayPutElement(names, &i, name), S_OK);
        SysFreeString(name);
    }
    VARIANT holder, copy;
    VariantInit(&holder);
    VariantInit(&copy);
    holder.vt = VT_ARRAY | VT_BSTR;
    // From here the variant owns the array: clearing `holder` destroys `names`, which must not be
    // destroyed separately.
    holder.parray = names;
    ASSERT_EQ(VariantCopy(&copy, &holder), S_OK);
    // A different pointer shows that the copy is deep. Clearing `holder` next and still reading
    // the names later proves the same for the strings inside.
    ASSERT_NE(copy.parray, names);
    EXPECT_EQ(VariantClear(&holder), S_OK);
    SAFEARRAY* again = nullptr;
    // A second copy, made from the first, whose source is cleared straight afterwards. What is
    // read back below has thus passed through two copies, and neither source exists any more.
    ASSERT_EQ(SafeArrayCopy(copy.parray, &again), S_OK);
    EXPECT_EQ(VariantClear(&copy), S_OK);
    VARTYPE type = 0;
    EXPECT_EQ(SafeArrayGetVartype(again, &type), S_OK);
    EXPECT_EQ(type, VT_BSTR);
    for (LONG i = 0; i < 2; ++i) {
        BSTR back = nullptr;
        // Each read hands out a string of its own, which the caller frees; the array keeps its
        // element until it is destroyed.
        ASSERT_EQ(SafeArrayGetElement(again, &i, &back), S_OK);
        EXPECT_EQ(textOf(back), given[i]);
        SysFreeString(back);
    }
    EXPECT_EQ(SafeArrayDestroy(again), S_OK);

    // Lower bound 1 and one element, so the sole valid index is 1, not 0. This catches code that
    // takes the index for an offset.
    SAFEARRAY* values = SafeArrayCreateVector(VT_VARIANT, 1, 1);
    ASSERT_NE(values, nullptr);
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(u"plan.krd");
    LONG at = 1;
    ASSERT_EQ(SafeArrayPutElement(values, &at, &text), S_OK);
    // The element is a deep copy, string included, so clearing the source leaves the array's value
    // intact.
    VariantClear(&text);
    // Read into storage that holds garbage, as a caller's stack may.
    VARIANT out;
    // The variant is deliberately not initialised: reading an element must overwrite it without
    // first freeing what it seems to hold. With every byte 0xCD, an attempt to clear it would work
    // on a meaningless type and pointer.
    std::memset(&out, 0xCD, sizeof out);
    ASSERT_EQ(SafeArrayGetElement(values, &at, &out), S_OK);
    EXPECT_EQ(out.vt, VT_BSTR);
    EXPECT_EQ(textOf(out.bstrVal), u"plan.krd");
    VariantClear(&out);
    SafeArrayDestroy(values);
}

TEST(SystemAutomation, ArraysTheSystemCannotSizeAreRefused) {
    // The system keeps sizes in 32 bits: these would wrap to small blocks.
    EXPECT_EQ(SafeArrayCreateVector(VT_VARIANT, 0, 0x20000000u), nullptr);
    // A BSTR element is a pointer of 4 or 8 bytes: 0x80000000 * 4 = 0x200000000, whose low 32 bits
    // are 0. The variants above wrap in the same way at 16 or 24 bytes each.
    EXPECT_EQ(SafeArrayCreateVector(VT_BSTR, 0, 0x80000000u), nullptr);
    // Each dimension is harmless alone, but 0x10000 * 0x10000 = 0x100000000 leaves 0 in 32 bits,
    // so the product over the dimensions has to be checked as well.
    const SAFEARRAYBOUND square[2] = {{0x10000u, 0}, {0x10000u, 0}};
    EXPECT_EQ(SafeArrayCreate(VT_UI1, 2, square), nullptr);
    // The counterpart that must succeed: 0x1000 * 0x10 = 0x10000 bytes. It shows that two
    // dimensions as such are not the reason for the refusal.
    const SAFEARRAYBOUND fits[2] = {{0x1000u, 0}, {0x10u, 0}};
    SAFEARRAY* array = SafeArrayCreate(VT_UI1, 2, fits);
    EXPECT_NE(array, nullptr);
    SafeArrayDestroy(array);
}

// An object that counts its references, safely from any thread.
struct Counted : IUnknown {
    // Starts at 1 for the test that holds the object. Release does not delete at zero, since the
    // object lives on the test's stack; the count is there to be compared at the end.
    std::atomic<int> references{1};
    HRESULT QueryInterface(REFIID riid, void** object) override {
        // Answers for IUnknown alone and nulls the pointer otherwise, as COM requires of a failing
        // QueryInterface.
        if (riid == IID_IUnknown) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ULONG(++references); }
    ULONG Release() override { return ULONG(--references); }
};

TEST(SystemAutomation, RunningObjectsAreInTheSystemsTableUntilRevoked) {
    Counted object;
    IUnknown* found = nullptr;
    // The class has to be absent at first; otherwise an entry left by something else could pass
    // for ours below.
    EXPECT_EQ(GetActiveObject(kRunningClass, nullptr, &found), MK_E_UNAVAILABLE);
    DWORD token = 0;
    ASSERT_EQ(RegisterActiveObject(&object, kRunningClass, 0, &token), S_OK);
    // Asks the system's table directly, so the registration is seen to be in it and not merely in
    // a list the layer keeps for itself.
    EXPECT_TRUE(system_probe::runningObjectTableHas(&kRunningClass));
    ASSERT_EQ(GetActiveObject(kRunningClass, nullptr, &found), S_OK);
    EXPECT_EQ(found, &object);  // the same apartment: the object itself
    // GetActiveObject returned a counted reference. Without this release the final count would be
    // 2 instead of 1.
    found->Release();
    EXPECT_EQ(RevokeActiveObject(token, nullptr), S_OK);
    EXPECT_FALSE(system_probe::runningObjectTableHas(&kRunningClass));
    EXPECT_EQ(GetActiveObject(kRunningClass, nullptr, &found), MK_E_UNAVAILABLE);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(object.references, 1);  // every reference the table took is back
}

TEST(SystemAutomation, ClassObjectsOfRunningServersMakeTheInstances) {
    auto state = std::make_shared<CadApplicationDouble::State>();
    auto* factory = new doubles::Factory<CadApplicationDouble>(state);
    // The test's own reference, held until the last line, so the factory outlives its
    // registration. `state` is shared with the factory and lets the test read what was created.
    factory->AddRef();
    DWORD token = 0;
    // REGCLS_MULTIPLEUSE keeps the class object available after the first client; with single use
    // the second round below would find no server.
    ASSERT_EQ(CoRegisterClassObject(kServedClass, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &token), S_OK);
    for (int round = 1; round <= 2; ++round) {
        ICadApplication* app = nullptr;
        ASSERT_EQ(CoCreateInstance(kServedClass, nullptr, CLSCTX_ALL, IID_ICadApplication,
                                   reinterpret_cast<void**>(&app)),
                  S_OK);
        ASSERT_NE(app, nullptr);
        EXPECT_EQ(app->put_Visible(VARIANT_TRUE), S_OK);
        app->Release();
        EXPECT_EQ(state->log.created, round);  // multiple use: one class object, many instances
    }
    EXPECT_EQ(CoRevokeClassObject(token), S_OK);
    // Starts as a non-null value, so the null check below shows that the failing call really wrote
    // to it.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(kServedClass, nullptr, CLSCTX_ALL, IID_IUnknown, &none), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(none, nullptr);
    factory->Release();
}

// A module as the user's in-process server of a class, for as long as the
// test runs: under HKEY_CURRENT_USER\Software\Classes, which the system's
// HKEY_CLASSES_ROOT shows. Wine 8 does not show it there, so where the
// classes root does not see the key it is written there too.
class UserClassRegistration {
public:
    UserClassRegistration(const CLSID& classId, const std::string& module)
        : registry_(openUserRegistry()), key_(u"CLSID\\" + guidToString(classId)) {
        // Widening byte by byte is right for ASCII alone; a path with other characters would need
        // a proper conversion.
        std::u16string path;
        for (unsigned char c : module)  // an ASCII build path
            path += char16_t(c);
        ok_ = registry_ && write(RegistryRoot::kCurrentUser, kUserClasses + key_, path);
        std::unique_ptr<RegistryKey> seen;
        // Asks whether the classes root shows the key just written for the user. Only "not found"
        // leads to the second write; then ok_ and alsoInClassesRoot_ both take its result, so a
        // failure there makes the whole registration fail.
        if (ok_ && registry_->openKey(RegistryRoot::kClassesRoot, key_ + u"\\InprocServer32", kRegistryRead, &seen) ==
                       RegistryStatus::kNotFound)
            ok_ = alsoInClassesRoot_ = write(RegistryRoot::kClassesRoot, key_, path);
    }
    // Takes the user's key away even when the constructor stopped half way, and the one in the
    // classes root only if this object wrote it there. The test counts on the class being unknown
    // as soon as the object is gone.
    ~UserClassRegistration() {
        if (!registry_)
            return;
        registry_->deleteTree(RegistryRoot::kCurrentUser, kUserClasses + key_);
        if (alsoInClassesRoot_)
            registry_->deleteTree(RegistryRoot::kClassesRoot, key_);
    }
    bool ok() const { return ok_; }

private:
    // The chain stops at the first failure, so `server` is used only after createKey has filled
    // it. The threading model Apartment lets the system create the object directly in the main
    // thread's apartment, without a proxy in between.
    bool write(RegistryRoot root, const std::u16string& key, const std::u16string& path) {
        std::unique_ptr<RegistryKey> server;
        return registry_->createKey(root, key + u"\\InprocServer32", kRegistryReadWrite, &server) ==
                   RegistryStatus::kOk &&
               server->setString(u"", path) == RegistryStatus::kOk &&
               server->setString(u"ThreadingModel", u"Apartment") == RegistryStatus::kOk;
    }

    // Goes in front of key_ under the current user; the classes root is that same level already
    // and takes key_ as it is.
    static constexpr const char16_t* kUserClasses = u"Software\\Classes\\";
    std::unique_ptr<Registry> registry_;
    std::u16string key_;
    bool ok_ = false;
    // Remembers who has to clean up: it stays false where the classes root showed the user's key
    // by itself, and the destructor then deletes a single tree.
    bool alsoInClassesRoot_ = false;
};

TEST(SystemAutomation, InProcessServersOfTheUsersClassesAreLoadedByTheSystem) {
    // The module is looked for beside the running test binary, so the test works from whichever
    // folder the build was put in.
    const std::string module = directoryOfLoadingBinary() + "\\zel_authoring_doubles.dll";
    // The doubles read their layouts from the file this names.
    struct Setup {
        // A struct with a destructor, because a failing ASSERT returns from the test at once: the
        // variable is cleared and the file removed on that path too. It is declared before the
        // registration, so it is undone after it.
        const std::string path = createTemporaryFile("zel-doubles");
        ~Setup() {
            _putenv_s("ZEL_AUTHORING_DOUBLES", "");
            removeFile(path);
        }
    } setup;
    ASSERT_FALSE(setup.path.empty());
    {
        std::FILE* out = openFile(setup.path, "wb");
        ASSERT_NE(out, nullptr);
        // One layout, Sheet-1; the count of 1 and the name read further down both come from this
        // line. The block closes the file before the module can read it.
        std::fputs("layout Sheet-1 sheet -\n", out);
        std::fclose(out);
    }
    // Has to come before the instance is created, since the module learns from this variable where
    // its layouts are.
    ASSERT_EQ(_putenv_s("ZEL_AUTHORING_DOUBLES", setup.path.c_str()), 0);
    {
        // The inner block bounds the registration: its destructor runs before the last
        // CoCreateInstance, which expects the class to be unknown.
        UserClassRegistration registration(CLSID_CadApplication, module);
        ASSERT_TRUE(registration.ok());
        ICadApplication* app = nullptr;
        // CLSCTX_INPROC_SERVER alone rules out a running server, so success means that the system
        // found the registered path and loaded the module.
        ASSERT_EQ(CoCreateInstance(CLSID_CadApplication, nullptr, CLSCTX_INPROC_SERVER, IID_ICadApplication,
                                   reinterpret_cast<void**>(&app)),
                  S_OK);
        ASSERT_NE(app, nullptr);
        ICadDocuments* documents = nullptr;
        ICadDocument* document = nullptr;
        ICadLayouts* layouts = nullptr;
        ICadLayout* layout = nullptr;
        EXPECT_EQ(app->get_Documents(&documents), S_OK);
        BSTR path = SysAllocString(u"C:\\p\\plan.krd");
        VARIANT missing;
        VariantInit(&missing);
        // VT_ERROR with DISP_E_PARAMNOTFOUND is Automation's way to say that an optional argument
        // was left out; an empty variant would be a value.
        missing.vt = VT_ERROR;
        missing.scode = DISP_E_PARAMNOTFOUND;
        EXPECT_EQ(documents->Open(path, missing, missing, &document), S_OK);
        SysFreeString(path);
        EXPECT_EQ(document->get_Layouts(&layouts), S_OK);
        LONG count = 0;
        EXPECT_EQ(layouts->get_Count(&count), S_OK);
        EXPECT_EQ(count, 1);
        VARIANT index;
        VariantInit(&index);
        index.vt = VT_I4;
        // Layouts are indexed from 0, so with a count of 1 this is the only one.
        index.lVal = 0;
        ASSERT_EQ(layouts->Item(index, &layout), S_OK);
        BSTR name = nullptr;
        EXPECT_EQ(layout->get_Name(&name), S_OK);  // made by the module's copy of the layer
        // "Sheet-1" has 7 units, hence 14 bytes. The string is allocated in the module, measured
        // by the system and freed here, which works only when all three use the same allocator.
        EXPECT_EQ(system_probe::stringBytes(name), 14u);
        EXPECT_EQ(textOf(name), u"Sheet-1");
        SysFreeString(name);
        layout->Release();
        layouts->Release();
        document->Release();
        documents->Release();
        app->Release();
    }
    // Registration gone: nothing serves the class in process any more.
    void* none = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_CadApplication, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &none),
              REGDB_E_CLASSNOTREG);
}

// A late-bound object whose one method (1) takes a string and a string
// array and answers "text:name,name" as a new string.
class Echo : public doubles::Object<IDispatch> {
public:
    Echo() : Object(IID_IDispatch) {}
    HRESULT Invoke(DISPID member, REFIID, LCID, WORD kind, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   UINT*) override {
        // The flags must equal DISPATCH_METHOD exactly; a call that combines it with a property
        // get is refused as well. Checking the argument count here makes the two index accesses
        // below valid.
        if (member != 1 || kind != DISPATCH_METHOD || !params || params->cArgs != 2 || !result)
            return DISP_E_MEMBERNOTFOUND;
        // DISPPARAMS holds the arguments in reverse order, so the first one, the text, is at index
        // 1 and the array at index 0.
        const VARIANT& text = params->rgvarg[1];
        const VARIANT& names = params->rgvarg[0];
        // The type is tested before parray is touched, as the union member means nothing for
        // another type. More than one dimension is refused because the loop below uses a single
        // index.
        if (text.vt != VT_BSTR || names.vt != (VT_ARRAY | VT_BSTR) || SafeArrayGetDim(names.parray) != 1)
            return DISP_E_TYPEMISMATCH;
        std::u16string answer = textOf(text.bstrVal) + u":";
        // These starting values describe an empty range, so the loop does not run if the bounds
        // cannot be read.
        LONG low = 0, high = -1;
        SafeArrayGetLBound(names.parray, 1, &low);
        SafeArrayGetUBound(names.parray, 1, &high);
        for (LONG i = low; i <= high; ++i) {
            BSTR name = nullptr;
            SafeArrayGetElement(names.parray, &i, &name);
            // The separator goes before every name but the first, measured against the lower bound
            // and not 0. "a" with the names b and c gives "a:b,c".
            answer += (i == low ? u"" : u",") + textOf(name);
            SysFreeString(name);
        }
        // Records the serving thread before the call returns, so a caller that has the answer can
        // compare it with its own.
        calledOn = std::this_thread::get_id();
        ++calls;
        result->vt = VT_BSTR;
        result->bstrVal = SysAllocStringLen(answer.data(), UINT(answer.size()));  // freed by the system's stub
        return S_OK;
    }
    // Not atomic: it is meant to be read after the call that wrote it has come back.
    std::thread::id calledOn;
    std::atomic<int> calls{0};
};

// Makes echo objects, counting them.
class EchoFactory : public IClassFactory {
public:
    virtual ~EchoFactory() = default;
    // Supports the two interfaces the system needs from a class object. The cast picks the
    // interface pointer explicitly before it becomes a void pointer.
    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        // The new count is kept in a local because the object may be deleted before the return;
        // reading the member then would touch freed memory.
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // Counted before the interface is asked for, so it tells how many objects were made, not
        // how many requests succeeded.
        ++made;
        Echo* echo = new Echo;
        // A temporary reference around QueryInterface. On success the caller's reference remains
        // after the Release; on failure the Release drops the last one and the object does not
        // leak.
        echo->AddRef();
        const HRESULT hr = echo->QueryInterface(riid, object);
        echo->Release();
        return hr;
    }
    // Locks are not counted; how long the server stays is decided by the thread that registered
    // the factory.
    HRESULT LockServer(BOOL) override { return S_OK; }
    std::atomic<int> made{0};

private:
    // Starts at 0, unlike Counted: whoever creates the factory must call AddRef at once, and the
    // matching Release deletes it.
    std::atomic<ULONG> references_{0};
};

TEST(SystemAutomation, CallsFromAnotherApartmentAreMarshalledByTheSystem) {
    // The object lives in the multithreaded apartment of a thread of its
    // own; this thread's apartment reaches it only through the system's
    // proxy, which copies every string and array across.
    Echo* echo = new Echo;
    echo->AddRef();
    // Carries the registration token to the test's thread, with 0 meaning that nothing was
    // registered. The server sets it on the failing path too, otherwise get() below would wait or
    // throw.
    std::promise<DWORD> registered;
    std::promise<void> finished;
    std::thread server([&] {
        if (!system_probe::enterMultithreadedApartment()) {
            registered.set_value(0);
            return;
        }
        DWORD token = 0;
        RegisterActiveObject(echo, kEchoClass, 0, &token);
        registered.set_value(token);
        // Keeps this thread, and with it its hold on the apartment, alive while the test calls in.
        // The 60 seconds bound the wait should the signal not come.
        finished.get_future().wait_for(std::chrono::seconds(60));
        // Revoked before the apartment is left, on the thread that made the registration.
        RevokeActiveObject(token, nullptr);
        system_probe::leaveApartment();
    });
    const DWORD token = registered.get_future().get();
    EXPECT_NE(token, 0u);

    IUnknown* found = nullptr;
    IDispatch* proxy = nullptr;
    if (token != 0 && GetActiveObject(kEchoClass, nullptr, &found) == S_OK) {
        // Identity is the proof of the apartment boundary: in the running object test above the
        // same lookup returned the object itself.
        EXPECT_NE(found, static_cast<IUnknown*>(echo));  // a proxy, not the object
        EXPECT_EQ(found->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&proxy)), S_OK);
        found->Release();
    }
    ASSERT_NE(proxy, nullptr);
    VARIANT result;
    EXPECT_EQ(CallEcho(proxy, &result), S_OK);
    EXPECT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(textOf(result.bstrVal), u"plan-\u00FC:Model,Sheet-\u2713");
    // The method ran on a thread other than the caller's, so the call really crossed over instead
    // of going straight through a pointer.
    EXPECT_NE(echo->calledOn, std::this_thread::get_id());
    VariantClear(&result);
    // The proxy goes while the server's apartment still stands; signalling first would let the
    // object's side vanish underneath it.
    proxy->Release();

    // The order matters: signal, wait until the thread has revoked the registration and left, and
    // only then give up the test's reference to the echo.
    finished.set_value();
    server.join();
    echo->Release();
}

TEST(SystemAutomation, AnotherProcessReachesOurObjectsThroughTheSystem) {
    // As an authoring application serves us: a running object and a class
    // object of a running server, here in this process's multithreaded
    // apartment, called by a client process that knows only the classes.
    Echo* echo = new Echo;
    echo->AddRef();
    EchoFactory* factory = new EchoFactory;
    factory->AddRef();
    std::promise<bool> ready;
    std::promise<void> finished;
    std::thread server([&] {
        if (!system_probe::enterMultithreadedApartment()) {
            ready.set_value(false);
            return;
        }
        DWORD running = 0, served = 0;
        // If the first registration fails, the second is not tried and `served` stays 0. The
        // tokens, not this flag, decide below what is revoked, so a half-done registration is
        // still undone.
        const bool registered =
            RegisterActiveObject(echo, kRemoteEchoClass, 0, &running) == S_OK &&
            CoRegisterClassObject(kRemoteServedClass, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &served) == S_OK;
        ready.set_value(registered);
        // Long enough for both client runs at their limit of 60 seconds each.
        finished.get_future().wait_for(std::chrono::seconds(120));
        if (running)
            RevokeActiveObject(running, nullptr);
        if (served)
            CoRevokeClassObject(served);
        system_probe::leaveApartment();
    });
    const bool registered = ready.get_future().get();
    EXPECT_TRUE(registered);

    const std::string program = directoryOfLoadingBinary() + "\\zel_automation_client.exe";
    const struct {
        const char16_t* how;
        const CLSID* classId;
    } cases[] = {{u"running", &kRemoteEchoClass}, {u"create", &kRemoteServedClass}};
    // One client run for each way in: "running" fetches the registered object, "create" has the
    // class object make a new one.
    for (const auto& c : cases) {
        // Leaves the loop instead of the test, so that the thread is still signalled and joined at
        // the end.
        if (!registered)
            break;
        SCOPED_TRACE(std::string(c.how, c.how + std::char_traits<char16_t>::length(c.how)));
        // The program's path is put in quotes, as it may contain spaces. The finished line has the
        // form "PATH" running {CLASS-ID}.
        std::u16string line = u"\"";
        for (unsigned char unit : program)  // an ASCII build path
            line += char16_t(unit);
        line += u"\" " + std::u16string(c.how) + u" " + guidToString(*c.classId);
        std::string output;
        EXPECT_EQ(system_probe::runProgram(line, &output, 60000), 0);
        // Strips the line end, be it a bare \n or \r\n, so the comparison does not depend on how
        // the client's output stream writes it.
        while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
            output.pop_back();
        EXPECT_EQ(output, "plan-\\u00FC:Model,Sheet-\\u2713");
    }
    // One and not two: the "create" run talks to a fresh Echo from the factory, whose call is
    // counted there. Together with `made` this shows that each client took its own route.
    EXPECT_EQ(echo->calls, 1);
    EXPECT_EQ(factory->made, 1);

    finished.set_value();
    server.join();
    echo->Release();
    factory->Release();
}

TEST(ComApartment, EntersOnceAThreadAndLeavesACallersApartmentStanding) {
    // Needs a new thread, because the main thread is in an apartment already and the first checks
    // want one without.
    std::thread([] {
        IUnknown* found = nullptr;
        // Which error comes back without an apartment is left open; only the later call, made
        // inside one, expects a particular code.
        EXPECT_FALSE(SUCCEEDED(GetActiveObject(kNobodysClass, nullptr, &found)));  // no apartment yet
        EXPECT_EQ(system_probe::currentApartment(), system_probe::Apartment::kNone);
        {
            ComApartment outer;
            EXPECT_TRUE(outer.entered());
            EXPECT_EQ(system_probe::currentApartment(), system_probe::Apartment::kSingleThreaded);
            {
                // A nested entry succeeds, and its end must take back only itself: the check after
                // this block expects the outer apartment to be still there.
                ComApartment inner;  // counted again, undone again
                EXPECT_TRUE(inner.entered());
            }
            EXPECT_EQ(system_probe::currentApartment(), system_probe::Apartment::kSingleThreaded);
            EXPECT_EQ(GetActiveObject(kNobodysClass, nullptr, &found), MK_E_UNAVAILABLE);
            // Leaves before the end of the scope. The destructor that follows must then not leave
            // a second time, hence entered() has to turn false here.
            outer.leave();
            EXPECT_FALSE(outer.entered());
            EXPECT_EQ(system_probe::currentApartment(), system_probe::Apartment::kNone);
        }
        // Also proves that the above was fully undone: a thread still in a single-threaded
        // apartment could not enter the multithreaded one.
        ASSERT_TRUE(system_probe::enterMultithreadedApartment());
        {
            ComApartment kept;  // the caller chose the multithreaded apartment
            // Being refused is the expected outcome here. As nothing was entered, the destructor
            // must leave nothing, or the caller's apartment would be gone at the check after the
            // block.
            EXPECT_FALSE(kept.entered());
            EXPECT_EQ(system_probe::currentApartment(), system_probe::Apartment::kMultithreaded);
        }
        EXPECT_EQ(system_probe::currentApartment(), system_probe::Apartment::kMultithreaded);
        // Balances the entry this thread made itself; ComApartment had no part in it.
        system_probe::leaveApartment();
    }).join();
}

}  // namespace
}  // namespace zelplatform

#endif
