/*
 * Carries a list of file paths as a CF_HDROP block, in both directions. makeFileList packs paths
 * into global memory behind a DROPFILES header, FileListDataObject hands out such blocks through
 * IDataObject, and the drag query functions read a block back through walkFileList. Outside
 * Windows the global memory is a small heap structure defined here, and releaseStgMedium frees
 * what GetData gave out.
 */
#include "zelplatform/data_object.h"

#include "utf16_to_utf8.h"
#include "utf8_to_utf16.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/stat.h>

namespace zelplatform {

#ifndef _WIN32
// Global memory of this platform's own; the Windows backend has the
// system's (win32/global_memory.cpp).
HGLOBAL globalAlloc(std::size_t size) {
    auto* memory = new (std::nothrow) ZELGlobalMemory{size, nullptr, 0};
    if (!memory)
        return nullptr;
    // The bytes start as zeros, which makeFileList relies on. A size of 0 still allocates one
    // byte, so that a null pointer can only mean failure.
    memory->bytes = static_cast<unsigned char*>(std::calloc(size ? size : 1, 1));
    if (!memory->bytes) {
        delete memory;
        return nullptr;
    }
    return memory;
}

void globalFree(HGLOBAL memory) {
    if (!memory)
        return;
    std::free(memory->bytes);
    delete memory;
}

void* globalLock(HGLOBAL memory) {
    if (!memory)
        return nullptr;
    // Locking only counts; the bytes never move, and globalFree does not look at the count.
    ++memory->locks;
    return memory->bytes;
}

bool globalUnlock(HGLOBAL memory) {
    if (!memory || memory->locks <= 0)
        return false;
    --memory->locks;
    return true;
}

std::size_t globalSize(HGLOBAL memory) { return memory ? memory->size : 0; }
#endif

// When the medium names an owner object, that object is released and the memory is left to it;
// otherwise the memory is freed here. The fields are cleared so that a second call finds nothing
// left to release.
ZEL_CALLS_FOREIGN_OBJECTS void releaseStgMedium(STGMEDIUM* medium) {
    if (!medium)
        return;
    if (medium->pUnkForRelease)
        medium->pUnkForRelease->Release();
    else
        globalFree(medium->hGlobal);
    medium->hGlobal = nullptr;
    medium->pUnkForRelease = nullptr;
    medium->tymed = 0;
}

// Each path takes its length plus a terminator, and one more zero ends the list: "/a" and "/bc"
// need 1 + 3 + 4 = 8 units, or 16 bytes after the header. The caller owns the returned memory;
// null means it could not be allocated.
HGLOBAL makeFileList(const std::vector<std::u16string>& paths) {
    std::size_t units = 1;  // the empty name that ends the list
    for (const std::u16string& p : paths)
        units += p.size() + 1;
    HGLOBAL memory = globalAlloc(sizeof(DROPFILES) + units * sizeof(char16_t));
    if (!memory)
        return nullptr;
    DROPFILES head{};
    head.pFiles = sizeof(DROPFILES);
    head.fWide = 1;
    auto* bytes = static_cast<unsigned char*>(globalLock(memory));
    if (!bytes) {
        globalFree(memory);
        return nullptr;
    }
    std::memcpy(bytes, &head, sizeof head);
    unsigned char* at = bytes + sizeof head;
    for (const std::u16string& p : paths) {
        std::memcpy(at, p.data(), p.size() * sizeof(char16_t));
        // The step skips one unit past the name, leaving the zero already there as its terminator.
        at += (p.size() + 1) * sizeof(char16_t);
    }
    globalUnlock(memory);
    return memory;
}

namespace {

// Walks the names of a CF_HDROP block; every step stays inside it. Answers
// false when the block is malformed (a name without its end).
bool walkFileList(const void* block, std::size_t size, unsigned wanted, unsigned* count, std::u16string* found) {
    *count = 0;
    if (!block || size < sizeof(DROPFILES))
        return false;
    DROPFILES head;
    std::memcpy(&head, block, sizeof head);
    // The names may start later than the header's end, but not inside the header or past the
    // block.
    if (head.pFiles < sizeof(DROPFILES) || head.pFiles > size)
        return false;
    const unsigned char* bytes = static_cast<const unsigned char*>(block);
    std::size_t at = head.pFiles;
    const std::size_t unit = head.fWide ? 2 : 1;
    for (;;) {
        std::u16string wide;
        std::string narrow;
        bool ended = false;
        while (at + unit <= size) {
            std::uint16_t c = bytes[at];
            // The unit is put together from single bytes, low byte first, so names at an odd
            // offset need no aligned read.
            if (unit == 2)
                c = std::uint16_t(c | (bytes[at + 1] << 8));
            at += unit;
            if (c == 0) {
                ended = true;
                break;
            }
            if (unit == 2)
                wide.push_back(char16_t(c));
            else
                narrow.push_back(char(c));
        }
        if (!ended)
            return false;
        if (unit == 1 && !utf8ToUtf16(narrow, wide))
            wide.clear(), wide.push_back(0);  // an unreadable name: kept in the count, never fetched
        // An empty name is the end of the list, not an entry.
        if (wide.empty())
            return true;
        if (*count == wanted && found)
            *found = wide;
        ++*count;
    }
}

}  // namespace

// No index reaches ~0u in practice, and there is no string to fill, so this walk only counts. A
// malformed block counts as 0.
unsigned dragQueryFileCount(const void* block, std::size_t size) {
    unsigned count = 0;
    return walkFileList(block, size, ~0u, &count, nullptr) ? count : 0;
}

// The whole list is walked even when the wanted name comes early, so a block with a damaged tail
// yields no names at all. The path is written only on success.
bool dragQueryFile(const void* block, std::size_t size, unsigned index, std::u16string* path) {
    unsigned count = 0;
    std::u16string found;
    if (!walkFileList(block, size, index, &count, &found) || index >= count)
        return false;
    // This is the mark walkFileList leaves for a name that is not valid UTF-8.
    if (found.size() == 1 && found[0] == 0)
        return false;
    if (path)
        *path = found;
    return true;
}

// stat follows symbolic links, so a link to a directory counts as one.
bool pathIsDirectory(const std::u16string& path) {
    struct stat st;
    return !path.empty() && ::stat(utf16ToUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// Offers one format, a file list in global memory, and builds it anew for each request. The object
// starts with one reference, which belongs to its creator, and deletes itself when the last is
// released.
class FileListDataObject : public IDataObject {
public:
    explicit FileListDataObject(std::vector<std::u16string> paths) : paths_(std::move(paths)) {}

    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (riid != IID_IUnknown && riid != IID_IDataObject)
            return E_NOINTERFACE;
        *object = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        // The count is taken from the decrement itself, since the object may be gone once another
        // thread releases its reference.
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (!format || !medium)
            return E_INVALIDARG;
        // tymed is a set of bits, so a caller that accepts several media is served as long as
        // global memory is among them.
        if (format->cfFormat != CF_HDROP || !(format->tymed & TYMED_HGLOBAL) || format->dwAspect != DVASPECT_CONTENT)
            return ZEL_HRESULT(0x80040064u);  // DV_E_FORMATETC
        HGLOBAL memory = makeFileList(paths_);
        if (!memory)
            return E_OUTOFMEMORY;
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = memory;
        // With no owner object named, releaseStgMedium frees the block, so it belongs to the
        // caller.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC* format) override {
        return format && format->cfFormat == CF_HDROP ? S_OK : S_FALSE;
    }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, void**) override { return E_NOTIMPL; }
    HRESULT DAdvise(FORMATETC*, DWORD, void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumDAdvise(void**) override { return E_NOTIMPL; }

private:
    // Being private, the destructor keeps others from deleting the object directly; Release is the
    // way to end it.
    virtual ~FileListDataObject() = default;
    std::atomic<ULONG> references_{1};
    std::vector<std::u16string> paths_;
};

}  // namespace

IDataObject* createFileListDataObject(const std::vector<std::u16string>& paths) {
    return new (std::nothrow) FileListDataObject(paths);
}

}  // namespace zelplatform
