// The context-menu half of the component: the selection handed over by
// IShellExtInit::Initialize, the entries its class offers, their help
// texts, and the dispatch of the chosen command.

#include "zelshell/shell_ext.h"

#include "zelshell/mail.h"
#include "zelshell/merge.h"
#include "zelshell/resource_ids.h"

#include "zelcore/ZELString.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace ZELShell {

namespace {

enum CommandOffset : UINT {
    kOffsetMerge = 11,
    kOffsetMailPackages = 12,
    kOffsetPublish = 50,
    kOffsetPublishAndMail = 51,
};

// The result that reserves command offsets 0 to 99.
constexpr HRESULT kReservedOffsets = 100;

bool offersPublishing(FileClass c) { return c == kPrintable || c == kDrawing || c == kDesignDocument; }

// Copies `text` as UTF-8 into `size` bytes with its terminator, cutting
// only between whole characters.
void copyNarrow(const std::u16string& text, char* out, UINT size) {
    std::string utf8 = ZELCore::ZELString(text.c_str()).toUTF8();
    if (utf8.size() + 1 > size) {
        std::size_t cut = size - 1;
        while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
            --cut;  // not inside a character
        utf8.resize(cut);
    }
    std::memcpy(out, utf8.data(), utf8.size());
    out[utf8.size()] = 0;
}

void copyWide(const std::u16string& text, char* out, UINT size) {
    std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    // A surrogate pair is not split.
    if (n > 0 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] < 0xDC00)
        --n;
    auto* wide = reinterpret_cast<char16_t*>(out);
    std::memcpy(wide, text.data(), n * sizeof(char16_t));
    wide[n] = 0;
}

}  // namespace

HRESULT CZELShellExt::Initialize(PCIDLIST_ABSOLUTE, IDataObject* data, HKEY) {
    try {
        if (!services_.classes)
            services_ = CurrentShellServices();
        Selection selection;
        const HRESULT hr = ReadSelection(data, *services_.classes, &selection);
        if (FAILED(hr))
            return hr;
        selection_ = std::move(selection);
        // The thumbnail half's path holds the first item when it fits;
        // a shortened path would name another file.
        if (selection_.first.size() < kMaxPath)
            std::copy(selection_.first.c_str(), selection_.first.c_str() + selection_.first.size() + 1, path_);
        else
            path_[0] = 0;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT CZELShellExt::QueryContextMenu(HMENU menu, UINT, UINT firstId, UINT, UINT flags) {
    if (flags & CMF_DEFAULTONLY)
        return S_OK;
    if (!zelplatform::menuIsUsable(menu))
        return E_INVALIDARG;
    try {
        auto text = [&](std::uint32_t id) { return resources_ ? resources_->loadString(id) : std::u16string(); };
        auto insert = [&](UINT position, UINT offset, std::uint32_t textId) {
            const std::u16string t = text(textId);
            zelplatform::menuInsertItem(menu, position, MF_BYPOSITION | MF_STRING, firstId + offset, t.c_str());
        };
        auto separator = [&](UINT position) {
            zelplatform::menuInsertItem(menu, position, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        };
        if (selection_.selectionClass == kPackage && selection_.allPackages) {
            insert(0, kOffsetMailPackages, kStringMenuMailPackages);
            separator(1);
        } else if (offersPublishing(selection_.selectionClass) && selection_.files.size() == 1) {
            separator(0);
            insert(1, kOffsetPublish, kStringMenuPublish);
            insert(2, kOffsetPublishAndMail, kStringMenuPublishAndMail);
            separator(3);
            // Loaded again by each offer; the earlier pair is released.
            publishBitmap_ = resources_ ? resources_->loadBitmap(kBitmapMenuPublish) : nullptr;
            publishAndMailBitmap_ = resources_ ? resources_->loadBitmap(kBitmapMenuPublishAndMail) : nullptr;
            auto handle = [](const zelplatform::BitmapPtr& b) { return zelplatform::handleOfBitmap(*b); };
            if (publishBitmap_)
                zelplatform::menuSetItemBitmaps(menu, 1, MF_BYPOSITION, handle(publishBitmap_),
                                                handle(publishBitmap_));
            if (publishAndMailBitmap_)
                zelplatform::menuSetItemBitmaps(menu, 2, MF_BYPOSITION, handle(publishAndMailBitmap_),
                                                handle(publishAndMailBitmap_));
        }
        return kReservedOffsets;
    } catch (...) {
        return kReservedOffsets;
    }
}

HRESULT CZELShellExt::GetCommandString(UINT_PTR offset, UINT type, UINT*, char* name, UINT size) {
    const bool textRequest = (type & (GCS_HELPTEXTA | GCS_UNICODE)) != 0;
    std::uint32_t id = 0;
    if (selection_.selectionClass == kPackage) {
        if (!textRequest)
            return E_INVALIDARG;
        if (offset == kOffsetMerge)
            id = kStringHelpMerge;
        else if (offset == kOffsetMailPackages)
            id = kStringHelpMailPackages;
    } else if (selection_.selectionClass != kNotPublishable && textRequest) {
        if (offset == kOffsetPublish)
            id = kStringHelpPublish;
        else if (offset == kOffsetPublishAndMail)
            id = kStringHelpPublishAndMail;
    } else {
        return E_INVALIDARG;
    }
    if (id == 0)
        return S_OK;
    if (!name || size == 0)
        return E_INVALIDARG;
    try {
        const std::u16string text = resources_ ? resources_->loadString(id) : std::u16string();
        if (type & GCS_UNICODE)
            copyWide(text, name, size);
        else
            copyNarrow(text, name, size);
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT CZELShellExt::InvokeCommand(CMINVOKECOMMANDINFO* info) {
    if (!info)
        return E_INVALIDARG;
    const auto verb = reinterpret_cast<std::uintptr_t>(info->lpVerb);
    if (verb >> 16)
        return E_INVALIDARG;  // verbs given by name are not ours
    const UINT offset = UINT(verb);
    try {
        if (!services_.classes)
            services_ = CurrentShellServices();
        if (selection_.selectionClass == kPackage) {
            if (offset == kOffsetMerge) {
                std::vector<ZELCore::ZELString> packages;
                for (const std::u16string& p : selection_.packages)
                    packages.emplace_back(p.c_str());
                return RunMergeCommand(packages, *services_.ui, resources_.get());
            }
            if (offset == kOffsetMailPackages) {
                SendPackagesByMail(selection_.packages, nullptr, *services_.mail, *services_.ui, resources_.get());
                return S_OK;
            }
            return E_INVALIDARG;
        }
        if (selection_.selectionClass == kNotPublishable)
            return S_OK;
        if (offset == kOffsetPublish)
            return RunPublishCommand(false);
        if (offset == kOffsetPublishAndMail)
            return RunPublishCommand(true);
        return E_INVALIDARG;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

}  // namespace ZELShell
