#pragma once

// The component behind the class identifier: its thumbnail half (the file
// named by IPersistFile::Load, the size asked by IExtractImage::GetLocation,
// the picture returned by IExtractImage::Extract) and the conversion of an
// image file to a bitmap. No exception leaves any of its operations.

#include "shellext/zel_shell_ext.h"
#include "zelshell/classify.h"
#include "zelshell/shell_services.h"
#include "zelplatform/dib.h"
#include "zelplatform/resource_library.h"
#include "zelplatform/shell_interfaces.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessa {
class FileReadDescriptor;
class RowProviderInterface;
}  // namespace Tessa

// Dual interface without methods of its own.
struct IZELShellExt : IDispatch {
protected:
    ~IZELShellExt() = default;
};

namespace ZELShell {

class CZELShellExt : public IZELShellExt,
                     public IShellExtInit,
                     public IContextMenu,
                     public IPersistFile,
                     public IExtractImage {
public:
    static constexpr std::size_t kMaxPath = 260;

    // A new object answering `riid` through `object`. With an outer object
    // (aggregation) only IUnknown may be asked for, and the answer is the
    // inner, non-delegating IUnknown.
    static HRESULT Create(IUnknown* outer, REFIID riid, void** object);

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IDispatch: one type description, no members.
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
    HRESULT Invoke(DISPID member, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argumentError) override;

    // Image file to bitmap.
    virtual HRESULT CreateBitmapFromImage(HBITMAP* bitmap, Tessa::FileReadDescriptor* descriptor, HDC context);
    virtual HRESULT CreateBitmapFromFile(HBITMAP* bitmap, LPCWSTR path, HDC context);
    virtual HRESULT PrepareBitmapInfo(zelplatform::BitmapInfo** info, std::int32_t* stride,
                                      Tessa::RowProviderInterface** provider, BOOL promote);

    virtual ~CZELShellExt();

    // IShellExtInit: keeps the selection and its class.
    HRESULT Initialize(PCIDLIST_ABSOLUTE folder, IDataObject* data, HKEY programKey) override;

    // IContextMenu: the entries the selection's class offers, their help
    // texts, and their commands.
    HRESULT QueryContextMenu(HMENU menu, UINT index, UINT firstId, UINT lastId, UINT flags) override;
    HRESULT InvokeCommand(CMINVOKECOMMANDINFO* info) override;
    HRESULT GetCommandString(UINT_PTR offset, UINT type, UINT* reserved, char* name, UINT size) override;

    // IPersist, IPersistFile
    HRESULT GetClassID(CLSID* classId) override;
    HRESULT IsDirty() override;
    HRESULT Load(LPCOLESTR fileName, DWORD mode) override;
    HRESULT Save(LPCOLESTR fileName, BOOL remember) override;
    HRESULT SaveCompleted(LPCOLESTR fileName) override;
    HRESULT GetCurFile(LPOLESTR* fileName) override;

    // IExtractImage
    HRESULT GetLocation(LPWSTR pathBuffer, DWORD pathChars, DWORD* priority, const SIZE* size, DWORD colourDepth,
                        DWORD* flags) override;
    HRESULT Extract(HBITMAP* bitmap) override;

private:
    // The object's own IUnknown: the real reference count and interface
    // map. Without aggregation it is also the controlling one.
    struct Inner : IUnknown {
        explicit Inner(CZELShellExt& owner) : owner_(owner) {}
        HRESULT QueryInterface(REFIID riid, void** object) override;
        ULONG AddRef() override;
        ULONG Release() override;
        CZELShellExt& owner_;
    };

    explicit CZELShellExt(IUnknown* outer);

    std::atomic<ULONG> references_{0};
    Inner inner_{*this};
    IUnknown* controlling_;
    char16_t path_[kMaxPath] = {};
    std::int32_t requestedWidth_ = 0;
    std::int32_t requestedHeight_ = 0;
    std::unique_ptr<zelplatform::ResourceLibrary> resources_;

    // Context menu.
    HRESULT RunPublishCommand(bool andMail);
    ShellServices services_;
    Selection selection_;
    // Packages made by Publish and mail, to be mailed afterwards.
    std::vector<std::u16string> outgoingPackages_;
    zelplatform::BitmapPtr publishBitmap_;
    zelplatform::BitmapPtr publishAndMailBitmap_;
};

}  // namespace ZELShell
