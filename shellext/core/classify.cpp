#include "zelshell/classify.h"

#include "zelplatform/data_object.h"

namespace ZELShell {

namespace {

char16_t lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; }

std::u16string lowered(std::u16string s) {
    for (char16_t& c : s)
        c = lower(c);
    return s;
}

}  // namespace

std::u16string FileExtension(const std::u16string& path) {
    const std::size_t slash = path.find_last_of(u"/\\");
    const std::size_t start = slash == std::u16string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind(u'.');
    if (dot == std::u16string::npos || dot < start)
        return std::u16string();
    return path.substr(dot);
}

FileClass ClassifyFile(const std::u16string& path, zelplatform::Registry& classes) {
    using zelplatform::RegistryRoot;
    using zelplatform::RegistryStatus;
    const std::u16string extension = lowered(FileExtension(path));
    if (extension == u".zel")
        return kPackage;
    if (extension == u".krd" || extension == u".krx")
        return kDrawing;
    if (extension == u".spa" || extension == u".sas" || extension == u".sdr" || extension == u".spr")
        return kDesignDocument;
    if (extension.size() < 2)
        return kNotPublishable;
    std::unique_ptr<zelplatform::RegistryKey> key;
    if (classes.openKey(RegistryRoot::kClassesRoot, FileExtension(path), zelplatform::kRegistryRead, &key) !=
        RegistryStatus::kOk)
        return kNotPublishable;
    std::u16string programId;
    if (key->getString(u"", &programId) != RegistryStatus::kOk || programId.empty())
        return kNotPublishable;
    std::unique_ptr<zelplatform::RegistryKey> print;
    if (classes.openKey(RegistryRoot::kClassesRoot, programId + u"\\shell\\print", zelplatform::kRegistryRead,
                        &print) == RegistryStatus::kOk)
        return kPrintable;
    return kNotPublishable;
}

ZEL_CALLS_FOREIGN_OBJECTS HRESULT ReadSelection(IDataObject* data, zelplatform::Registry& classes, Selection* selection) {
    if (!data || !selection)
        return E_INVALIDARG;
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (FAILED(data->GetData(&format, &medium)))
        return E_INVALIDARG;
    struct MediumGuard {
        STGMEDIUM* medium;
        ~MediumGuard() { zelplatform::releaseStgMedium(medium); }
    } guard{&medium};
    const void* block = zelplatform::globalLock(medium.hGlobal);
    if (!block)
        return E_INVALIDARG;
    struct LockGuard {
        HGLOBAL memory;
        ~LockGuard() { zelplatform::globalUnlock(memory); }
    } lock{medium.hGlobal};
    const std::size_t size = zelplatform::globalSize(medium.hGlobal);
    const unsigned count = zelplatform::dragQueryFileCount(block, size);
    if (count == 0)
        return E_INVALIDARG;

    // Everything is recomputed from this selection alone: nothing of an
    // earlier one may carry over.
    Selection fresh;
    bool classified = false;
    for (unsigned i = 0; i < count; ++i) {
        std::u16string path;
        if (!zelplatform::dragQueryFile(block, size, i, &path) || zelplatform::pathIsDirectory(path))
            continue;
        fresh.files.push_back(path);
        const FileClass fileClass = ClassifyFile(path, classes);
        if (!classified) {
            // With a folder first, the first file gives the class.
            fresh.selectionClass = fileClass;
            classified = true;
        }
        if (fileClass == kPackage)
            fresh.packages.push_back(path);
    }
    if (!zelplatform::dragQueryFile(block, size, 0, &fresh.first))
        return E_FAIL;
    fresh.allPackages = fresh.packages.size() == count;
    *selection = std::move(fresh);
    return S_OK;
}

}  // namespace ZELShell
