#include "zelshell/module_lock.h"
#include "zelshell/shell_ext.h"
#include "zelcore/ZELString.h"

#include "support/thumbnail_fixture.h"

#include <gtest/gtest.h>

namespace ZELShell {
namespace {

// Deleter that gives back one reference instead of deleting, since a COM object destroys itself
// when its count reaches zero.
struct Released {
    void operator()(IUnknown* u) const {
        if (u)
            u->Release();
    }
};
template <class I>
using ComPtr = std::unique_ptr<I, Released>;

template <class I>
ComPtr<I> Query(IUnknown* object, REFIID iid, HRESULT* hr = nullptr) {
    void* out = nullptr;
    const HRESULT result = object->QueryInterface(iid, &out);
    if (hr)
        *hr = result;
    return ComPtr<I>(static_cast<I*>(out));
}

ComPtr<IUnknown> NewShellExt() {
    void* out = nullptr;
    EXPECT_EQ(CZELShellExt::Create(nullptr, IID_IUnknown, &out), S_OK);
    return ComPtr<IUnknown>(static_cast<IUnknown*>(out));
}

TEST(ShellExt, AnswersItsInterfaceMapWithOneIdentity) {
    const long locksBefore = ModuleLockCount();
    {
        ComPtr<IUnknown> object = NewShellExt();
        EXPECT_EQ(ModuleLockCount(), locksBefore + 1);
        for (const IID& iid : {IID_IZELShellExt, IID_IDispatch, IID_IShellExtInit, IID_IContextMenu, IID_IPersistFile,
                                IID_IExtractImage}) {
            HRESULT hr = E_FAIL;
            ComPtr<IUnknown> i = Query<IUnknown>(object.get(), iid, &hr);
            EXPECT_EQ(hr, S_OK);
            ASSERT_NE(i, nullptr);
            EXPECT_EQ(Query<IUnknown>(i.get(), IID_IUnknown).get(), object.get());
        }
        for (const IID& iid : {IID_IPersist, IID_IClassFactory}) {
            HRESULT hr = S_OK;
            EXPECT_EQ(Query<IUnknown>(object.get(), iid, &hr), nullptr);
            EXPECT_EQ(hr, E_NOINTERFACE);
        }
        ComPtr<IDispatch> dispatch = Query<IDispatch>(object.get(), IID_IDispatch);
        UINT count = 0;
        EXPECT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
        EXPECT_EQ(count, 1u);
        EXPECT_EQ(object->AddRef(), 3u);  // the caller's, the dispatch pointer's, this one
        EXPECT_EQ(object->Release(), 2u);
    }
    EXPECT_EQ(ModuleLockCount(), locksBefore);
}

TEST(ShellExt, AggregatesOnlyThroughIUnknown) {
    // Declared first and so destroyed last. The interfaces of the inner object count their
    // references on the outer one, which therefore has to outlive them.
    ComPtr<IUnknown> outer = NewShellExt();  // any object will do as the outer one
    void* out = nullptr;
    // While aggregated, the first pointer handed out must be the inner object's own IUnknown, so a
    // request for any other interface is turned down.
    EXPECT_EQ(CZELShellExt::Create(outer.get(), IID_IExtractImage, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(CZELShellExt::Create(outer.get(), IID_IUnknown, &out), S_OK);
    ComPtr<IUnknown> inner(static_cast<IUnknown*>(out));
    // The inner object's interfaces answer for the outer one.
    ComPtr<IExtractImage> extract = Query<IExtractImage>(inner.get(), IID_IExtractImage);
    ASSERT_NE(extract, nullptr);
    EXPECT_EQ(Query<IUnknown>(extract.get(), IID_IUnknown).get(), outer.get());
}

TEST(ShellExt, GetLocationRecordsTheSizeAndAnswersByFlags) {
    ComPtr<IUnknown> object = NewShellExt();
    ComPtr<IExtractImage> extract = Query<IExtractImage>(object.get(), IID_IExtractImage);
    const SIZE size{200, 100};
    DWORD flags = 0x1234 & ~IEIFLAG_ASYNC;
    // Without the asynchronous flag the call succeeds and adds IEIFLAG_ORIGSIZE to the caller's
    // flags, leaving the other bits alone.
    EXPECT_EQ(extract->GetLocation(nullptr, 0, nullptr, &size, 32, &flags), S_OK);
    EXPECT_EQ(flags, (0x1234 & ~IEIFLAG_ASYNC) | IEIFLAG_ORIGSIZE);
    flags = IEIFLAG_ASYNC | 0x0200;
    const SIZE other{40, 20};
    // With the asynchronous flag the answer is E_PENDING and the flags stay as they were, but the
    // size is still recorded. The extraction below depends on that.
    EXPECT_EQ(extract->GetLocation(nullptr, 0, nullptr, &other, 32, &flags), E_PENDING);
    EXPECT_EQ(flags, IEIFLAG_ASYNC | 0x0200);

    // No package loaded: the fallback, fitted into the size recorded last.
    HBITMAP handle = nullptr;
    EXPECT_EQ(extract->Extract(&handle), S_OK);
    zelplatform::BitmapPtr picture = zelplatform::adoptHandle(handle);
    ASSERT_NE(picture, nullptr);
    EXPECT_LE(zelplatform::getBitmapFormat(*picture).width, 40);
    // The height must be the 20 of the second call and not the 100 of the first.
    EXPECT_EQ(zelplatform::getBitmapFormat(*picture).height, 20);
}

TEST(ShellExt, ExtractBeforeGetLocationStillGivesAPicture) {
    ComPtr<IUnknown> object = NewShellExt();
    ComPtr<IPersistFile> file = Query<IPersistFile>(object.get(), IID_IPersistFile);
    // Load only takes down the path. A file that does not exist is not noticed until Extract,
    // which then gives the fallback.
    EXPECT_EQ(file->Load(u"/nonexistent.zel", 0), S_OK);
    ComPtr<IExtractImage> extract = Query<IExtractImage>(object.get(), IID_IExtractImage);
    HBITMAP handle = nullptr;
    EXPECT_EQ(extract->Extract(&handle), S_OK);
    zelplatform::BitmapPtr picture = zelplatform::adoptHandle(handle);
    ASSERT_NE(picture, nullptr);
    // With no size recorded the box is a single pixel, so a valid bitmap still comes back.
    EXPECT_EQ(zelplatform::getBitmapFormat(*picture).width, 1);
    EXPECT_EQ(zelplatform::getBitmapFormat(*picture).height, 1);
}

TEST(ShellExt, PersistFileTakesPathsThatFitAndDoesNothingElse) {
    ComPtr<IUnknown> object = NewShellExt();
    ComPtr<IPersistFile> file = Query<IPersistFile>(object.get(), IID_IPersistFile);
    // kMaxPath counts the terminating null, so the longest accepted path has one character less.
    const std::u16string longest(CZELShellExt::kMaxPath - 1, u'a');
    const std::u16string tooLong(CZELShellExt::kMaxPath, u'a');
    EXPECT_EQ(file->Load(longest.c_str(), 0), S_OK);
    EXPECT_EQ(file->Load(tooLong.c_str(), 0), E_INVALIDARG);
    CLSID id;
    LPOLESTR name = nullptr;
    EXPECT_EQ(file->GetClassID(&id), E_NOTIMPL);
    EXPECT_EQ(file->IsDirty(), E_NOTIMPL);
    EXPECT_EQ(file->Save(u"x", 1), E_NOTIMPL);
    EXPECT_EQ(file->SaveCompleted(u"x"), E_NOTIMPL);
    EXPECT_EQ(file->GetCurFile(&name), E_NOTIMPL);
}

TEST(ShellExt, ConversionOperationsKeepExceptionsInside) {
    shelltest::ImagingFixture imaging;
    ComPtr<IUnknown> object = NewShellExt();
    // The queried reference is released at the end of this statement. The raw pointer stays valid
    // only because object still holds its own reference.
    CZELShellExt* shellExt = static_cast<CZELShellExt*>(Query<IZELShellExt>(object.get(), IID_IZELShellExt).get());
    // Recognised, then refused while opening: the library throws inside.
    TessaTest::RawImage noFrames = shelltest::SolidRgb(2, 2, 1, 1, 1);
    noFrames.version = 2;
    const ZELCore::ZELString path(noFrames.writeTo(imaging.dir().file("noframes")).c_str());
    HBITMAP handle = nullptr;
    // The exception must not cross the COM boundary, so it arrives here as E_FAIL with the handle
    // still null.
    EXPECT_EQ(shellExt->CreateBitmapFromFile(&handle, path, nullptr), E_FAIL);
    EXPECT_EQ(handle, nullptr);
}

}  // namespace
}  // namespace ZELShell
