#include "zelshell/shell_ext.h"

#include "zelshell/image_bitmap.h"
#include "zelshell/module_lock.h"
#include "zelshell/shell_resources.h"
#include "zelshell/thumbnail.h"
#include "tessa/session/exceptions.h"

#include <new>

#ifdef _WIN32
#include "zelplatform/com_server.h"

namespace {
constexpr IID IID_NULL_ZEL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
}
#endif

namespace ZELShell {

namespace {

// Runs one operation for a host: nothing thrown inside may reach it.
template <class F>
HRESULT guarded(F&& f) {
    try {
        return f();
    } catch (Tessa::TESSAException* e) {
        // The imaging library's exceptions arrive as pointers, so the handler has to delete the
        // object.
        delete e;
        return E_FAIL;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

}  // namespace

HRESULT CZELShellExt::Create(IUnknown* outer, REFIID riid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // An outer object needs the inner unknown, the one interface that does not delegate back to
    // it, so any other first request is refused.
    if (outer && riid != IID_IUnknown)
        return CLASS_E_NOAGGREGATION;
    CZELShellExt* shellExt = new (std::nothrow) CZELShellExt(outer);
    if (!shellExt)
        return E_OUTOFMEMORY;
    // The inner unknown holds the first reference while the interface is
    // fetched, so that a failed request destroys the object.
    shellExt->inner_.AddRef();
    const HRESULT hr = shellExt->inner_.QueryInterface(riid, object);
    shellExt->inner_.Release();
    return hr;
}

CZELShellExt::CZELShellExt(IUnknown* outer) : controlling_(outer ? outer : &inner_) {
    // Held until the destructor runs. The handler below keeps construction from failing after this
    // point: a constructor that throws skips the destructor, and the lock would stay.
    LockModule();
    try {
        resources_ = LoadShellResources();
    } catch (...) {
        resources_.reset();  // the object works on without texts and pictures
    }
}

CZELShellExt::~CZELShellExt() { UnlockModule(); }

// ---- IUnknown ----

HRESULT CZELShellExt::Inner::QueryInterface(REFIID riid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    CZELShellExt& o = owner_;
    if (riid == IID_IUnknown)
        *object = static_cast<IUnknown*>(this);
    else if (riid == IID_IZELShellExt || riid == IID_IDispatch)
        *object = static_cast<IZELShellExt*>(&o);
    else if (riid == IID_IShellExtInit)
        *object = static_cast<IShellExtInit*>(&o);
    else if (riid == IID_IContextMenu)
        *object = static_cast<IContextMenu*>(&o);
    else if (riid == IID_IPersistFile)
        *object = static_cast<IPersistFile*>(&o);
    else if (riid == IID_IExtractImage)
        *object = static_cast<IExtractImage*>(&o);
    else
        return E_NOINTERFACE;
    static_cast<IUnknown*>(*object)->AddRef();
    return S_OK;
}

ULONG CZELShellExt::Inner::AddRef() { return ++owner_.references_; }

ULONG CZELShellExt::Inner::Release() {
    // Kept in a local because the delete destroys this Inner along with its owner.
    const ULONG left = --owner_.references_;
    if (left == 0)
        delete &owner_;
    return left;
}

// Forwarding keeps COM identity: under aggregation, a query for IUnknown through one of these
// interfaces reaches the outer object, not the Inner.
HRESULT CZELShellExt::QueryInterface(REFIID riid, void** object) { return controlling_->QueryInterface(riid, object); }
ULONG CZELShellExt::AddRef() { return controlling_->AddRef(); }
ULONG CZELShellExt::Release() { return controlling_->Release(); }

// ---- IDispatch ----

HRESULT CZELShellExt::GetTypeInfoCount(UINT* count) {
    if (!count)
        return E_POINTER;
    *count = 1;
    return S_OK;
}

#ifdef _WIN32
// Through the module's type library, as the system's dual interfaces do.
HRESULT CZELShellExt::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
    if (!info)
        return E_POINTER;
    *info = nullptr;
    if (index != 0)
        return ZEL_HRESULT(0x8002000Bu);  // DISP_E_BADINDEX
    void* typeInfo = nullptr;
    const HRESULT hr = zelplatform::serverTypeInfo(&IID_IZELShellExt, &typeInfo);
    *info = static_cast<ITypeInfo*>(typeInfo);
    return hr;
}

HRESULT CZELShellExt::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (riid != IID_NULL_ZEL)
        return ZEL_HRESULT(0x80020001u);  // DISP_E_UNKNOWNINTERFACE
    void* typeInfo = nullptr;
    HRESULT hr = zelplatform::serverTypeInfo(&IID_IZELShellExt, &typeInfo);
    if (SUCCEEDED(hr))
        hr = zelplatform::dispatchIdsOfNames(typeInfo, names, count, ids);
    zelplatform::releaseInterface(typeInfo);
    return hr;
}

HRESULT CZELShellExt::Invoke(DISPID member, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                             EXCEPINFO* exception, UINT* argumentError) {
    if (riid != IID_NULL_ZEL)
        return ZEL_HRESULT(0x80020001u);  // DISP_E_UNKNOWNINTERFACE
    void* typeInfo = nullptr;
    HRESULT hr = zelplatform::serverTypeInfo(&IID_IZELShellExt, &typeInfo);
    if (SUCCEEDED(hr))
        hr = zelplatform::dispatchInvoke(static_cast<IZELShellExt*>(this), typeInfo, member, flags, params, result,
                                         exception, argumentError);
    zelplatform::releaseInterface(typeInfo);
    return hr;
}
#else
HRESULT CZELShellExt::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    // No type library is registered on this platform.
    if (info)
        *info = nullptr;
    return E_NOTIMPL;
}

HRESULT CZELShellExt::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return DISP_E_UNKNOWNNAME; }

HRESULT CZELShellExt::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
    return DISP_E_MEMBERNOTFOUND;
}
#endif

// ---- image file to bitmap ----

HRESULT CZELShellExt::CreateBitmapFromImage(HBITMAP* bitmap, Tessa::FileReadDescriptor* descriptor, HDC context) {
    if (!bitmap)
        return E_POINTER;
    *bitmap = nullptr;
    if (!descriptor)
        return E_INVALIDARG;
    // The qualified name reaches the namespace function; unqualified, the member of the same name
    // would be found.
    return guarded([&] { return ZELShell::CreateBitmapFromImage(bitmap, *descriptor, context); });
}

HRESULT CZELShellExt::CreateBitmapFromFile(HBITMAP* bitmap, LPCWSTR path, HDC context) {
    return guarded([&] { return ZELShell::CreateBitmapFromFile(bitmap, path, context); });
}

HRESULT CZELShellExt::PrepareBitmapInfo(zelplatform::BitmapInfo** info, std::int32_t* stride,
                                        Tessa::RowProviderInterface** provider, BOOL promote) {
    return guarded([&] { return ZELShell::PrepareBitmapInfo(info, stride, provider, promote != 0); });
}

// ---- IPersistFile ----

HRESULT CZELShellExt::GetClassID(CLSID*) { return E_NOTIMPL; }
HRESULT CZELShellExt::IsDirty() { return E_NOTIMPL; }

HRESULT CZELShellExt::Load(LPCOLESTR fileName, DWORD /*mode*/) {
    if (!fileName)
        return E_POINTER;
    std::size_t length = 0;
    // The count stops at kMaxPath, so the longest accepted name has kMaxPath - 1 characters, which
    // leaves room for the terminating zero.
    while (fileName[length] != 0)
        if (++length >= kMaxPath)
            return E_INVALIDARG;  // shortened, it would name another file
    // Copied after the whole name has been measured, so a refused name leaves the earlier path in
    // place. The + 1 takes the terminator along.
    std::copy(fileName, fileName + length + 1, path_);
    return S_OK;
}

HRESULT CZELShellExt::Save(LPCOLESTR, BOOL) { return E_NOTIMPL; }
HRESULT CZELShellExt::SaveCompleted(LPCOLESTR) { return E_NOTIMPL; }

HRESULT CZELShellExt::GetCurFile(LPOLESTR* fileName) {
    if (fileName)
        *fileName = nullptr;
    return E_NOTIMPL;
}

// ---- IExtractImage ----

HRESULT CZELShellExt::GetLocation(LPWSTR, DWORD, DWORD*, const SIZE* size, DWORD, DWORD* flags) {
    if (!size || !flags)
        return E_POINTER;
    // Stored before the asynchronous case is decided, so that Extract has the box even when this
    // call answers E_PENDING.
    requestedWidth_ = size->cx;
    requestedHeight_ = size->cy;
    if (*flags & IEIFLAG_ASYNC)
        return E_PENDING;
    *flags |= IEIFLAG_ORIGSIZE;
    return S_OK;
}

HRESULT CZELShellExt::Extract(HBITMAP* bitmap) {
    if (!bitmap)
        return E_POINTER;
    *bitmap = nullptr;
    // ExtractThumbnail never throws and always answers a picture.
    *bitmap = zelplatform::releaseToHandle(
        ExtractThumbnail(ZELCore::ZELString(path_), requestedWidth_, requestedHeight_, resources_.get()));
    return S_OK;
}

}  // namespace ZELShell
