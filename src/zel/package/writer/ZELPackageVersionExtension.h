#pragma once

#include <cstdint>

#include "zelcore/ZELString.h"

namespace ZELToolkit {

class ZELPackageFileDescriptor;
class ZELPackageWriter;
class ZELSection;
class ZELInterface;
class ZELXMLSerializer;

// Decides the format version of a package being written and may add
// entries around the manifest and the sections.
class ZELPackageVersionExtension {
public:
    virtual ~ZELPackageVersionExtension() = default;
    virtual uint16_t majorVersion() const = 0;
    virtual uint16_t minorVersion() const = 0;
    virtual bool acceptSection(ZELSection* section, ZELInterface* interface);
    virtual bool acceptGlobalSection(ZELSection* section);
    virtual bool beforeWriting(const ZELCore::ZELString& sourceProductVendor,
                               const ZELCore::ZELString& sourceProductName,
                               const ZELCore::ZELString& sourceProductVersion,
                               const ZELCore::ZELString& zelProductVendor,
                               const ZELCore::ZELString& zelProductVersion, int32_t archiveMode);
    virtual void prewriteManifest(ZELPackageWriter& writer, ZELPackageFileDescriptor& descriptor,
                                  ZELXMLSerializer& serializer, const ZELCore::ZELString& password);
    virtual void postwriteManifest(ZELPackageWriter& writer, ZELPackageFileDescriptor& descriptor,
                                   ZELXMLSerializer& serializer, const ZELCore::ZELString& password);
    virtual void postwriteSections(ZELPackageWriter& writer, ZELPackageFileDescriptor& descriptor,
                                   ZELXMLSerializer& serializer, const ZELCore::ZELString& password);
};

// Version 6.0 packages: nothing around the manifest.
class ZELPackageVersion60Extension : public ZELPackageVersionExtension {
public:
    uint16_t majorVersion() const override { return 6; }
    uint16_t minorVersion() const override { return 0; }
};

// Version 6.1 packages: an empty entry named by the objectId of the
// document interface that describes the package, followed by ".TYPEINFO",
// stands before the manifest.
class ZELPackageVersionTypeInfoExtension : public ZELPackageVersionExtension {
public:
    explicit ZELPackageVersionTypeInfoExtension(const ZELCore::ZELString& documentType)
        : m_documentType(documentType) {}
    uint16_t majorVersion() const override { return 6; }
    uint16_t minorVersion() const override { return 1; }
    void prewriteManifest(ZELPackageWriter& writer, ZELPackageFileDescriptor& descriptor,
                          ZELXMLSerializer& serializer, const ZELCore::ZELString& password) override;
    const ZELCore::ZELString& documentType() const { return m_documentType; }

private:
    ZELCore::ZELString m_documentType;
};

// Stores the empty type-information entry for a document type.
void ZELWriteTypeInfoEntry(ZELPackageFileDescriptor& descriptor, const ZELCore::ZELString& documentType,
                           const ZELCore::ZELString& password);
// The entry name used for it.
ZELCore::ZELString ZELTypeInfoEntryName(const ZELCore::ZELString& documentType);

} // namespace ZELToolkit
