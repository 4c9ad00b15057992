/*
 * Supplies the neutral behaviour of a package version's hooks, plus one override that stores an
 * empty entry named after a document type. The accept hooks and beforeWriting answer true, so the
 * writer goes on, and the other base hooks add nothing to the archive. The type-information
 * version overrides the hook that runs before the manifest and passes its document type to the
 * free function that writes the entry.
 */
#include "zel/package/writer/ZELPackageVersionExtension.h"

#include <memory>

#include "zelcore/ZELException.h"
#include "zelcore/zip/ZELPackageFileDescriptor.h"
#include "zelcore/zip/ZELZippingOutputStream.h"

namespace ZELToolkit {

using ZELCore::ZELString;

bool ZELPackageVersionExtension::acceptSection(ZELSection*, ZELInterface*) { return true; }

bool ZELPackageVersionExtension::acceptGlobalSection(ZELSection*) { return true; }

bool ZELPackageVersionExtension::beforeWriting(const ZELString&, const ZELString&, const ZELString&,
                                               const ZELString&, const ZELString&, int32_t) {
    return true;
}

void ZELPackageVersionExtension::prewriteManifest(ZELPackageWriter&, ZELPackageFileDescriptor&,
                                                  ZELXMLSerializer&, const ZELString&) {}

void ZELPackageVersionExtension::postwriteManifest(ZELPackageWriter&, ZELPackageFileDescriptor&,
                                                   ZELXMLSerializer&, const ZELString&) {}

void ZELPackageVersionExtension::postwriteSections(ZELPackageWriter&, ZELPackageFileDescriptor&,
                                                   ZELXMLSerializer&, const ZELString&) {}

void ZELPackageVersionTypeInfoExtension::prewriteManifest(ZELPackageWriter&,
                                                          ZELPackageFileDescriptor& descriptor,
                                                          ZELXMLSerializer&, const ZELString& password) {
    // Checked before the entry is opened, since an empty type would give an entry called just
    // ".TYPEINFO".
    if (m_documentType.empty())
        ZEL_THROW(ZELCore::ZELInvalidTypeException, u"A document type must be specified",
                  "ZELToolkit::ZELPackageVersionTypeInfoExtension::prewriteManifest");
    ZELWriteTypeInfoEntry(descriptor, m_documentType, password);
}

ZELString ZELTypeInfoEntryName(const ZELString& documentType) {
    // Works on a copy, so "ABC" gives "ABC.TYPEINFO" and the caller's string stays as it was.
    ZELString name = documentType;
    name += u".TYPEINFO";
    return name;
}

void ZELWriteTypeInfoEntry(ZELPackageFileDescriptor& descriptor, const ZELString& documentType,
                           const ZELString& password) {
    // Nothing is written between opening and closing, which makes the entry empty. The unique_ptr
    // frees the stream even if close() throws.
    std::unique_ptr<ZELCore::ZELZippingOutputStream> entry(
        descriptor.zip(ZELTypeInfoEntryName(documentType), password));
    entry->close();
}

} // namespace ZELToolkit
