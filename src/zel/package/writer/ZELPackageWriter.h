#pragma once

#include "zel/package/ZELToolkitExport.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "zel/package/writer/ZELEntryNames.h"
#include "zelcore/ZELFile.h"
#include "zelcore/ZELString.h"
#include "zelcore/ZELUUID.h"

namespace ZELToolkit {

class ZELInterface;
class ZELManifest;
class ZELPackageFileDescriptor;
class ZELPackageVersionExtension;
class ZELResource;
class ZELSection;
class ZELXMLSerializer;

// Told how far a package write has come: bytes and resources copied so far
// of the totals.
class ZELTOOLKIT_EXPORT ZELWriteObserver {
public:
    virtual ~ZELWriteObserver() = default;
    virtual void progress(uint64_t bytesDone, uint64_t bytesTotal, uint32_t resourcesDone,
                          uint32_t resourcesTotal) = 0;
};

// Creates a new package from sections handed to it: renames them, gives
// them plot orders and descriptors, and writes header, type information,
// manifest, descriptors and resources. The package appears whole or not
// at all: it is written beside the target and renamed over it at the end.
class ZELTOOLKIT_EXPORT ZELPackageWriter {
public:
    // The writer owns `extension`, which may be null.
    ZELPackageWriter(const ZELCore::ZELFile& file, const ZELCore::ZELString& password,
                     ZELPackageVersionExtension* extension);
    ZELPackageWriter(const ZELPackageWriter&) = delete;
    ZELPackageWriter& operator=(const ZELPackageWriter&) = delete;
    virtual ~ZELPackageWriter();

    // The manifest, created on first use; package properties go here.
    ZELManifest* getManifest();
    // Sections must outlive write(); the writer renames them.
    void addSection(ZELSection* section, ZELInterface* interface);
    void addGlobalSection(ZELSection* section);
    void write(const ZELCore::ZELString& sourceProductVendor,
               const ZELCore::ZELString& sourceProductName,
               const ZELCore::ZELString& sourceProductVersion,
               const ZELCore::ZELString& zelProductVendor,
               const ZELCore::ZELString& zelProductVersion, int32_t archiveMode);

    // Not owned; may be null.
    void setObserver(ZELWriteObserver* observer) { m_observer = observer; }

    // After write() failed: the section whose resource could not be read
    // (the fault then lies with where the section came from, not with the
    // package being written), or null.
    ZELSection* failedSourceSection() const { return m_failedSource; }

protected:
    void _ensureManifest();
    void _serializeResource(const ZELCore::ZELString& sectionName, ZELResource* resource);

private:
    void _checkDescribable(ZELSection* section, const char* function) const;
    void _attachDescriptor(ZELSection* section, const char* function);
    void _writeEntries(const ZELCore::ZELString& sourceProductVendor,
                       const ZELCore::ZELString& sourceProductName,
                       const ZELCore::ZELString& sourceProductVersion,
                       const ZELCore::ZELString& zelProductVendor,
                       const ZELCore::ZELString& zelProductVersion);
    void _writeDescriptor(ZELSection* section);
    std::vector<ZELResource*> _resourcesInWriteOrder(ZELSection* section) const;
    void _measure();

    ZELCore::ZELFile m_file;
    ZELCore::ZELString m_password;
    ZELCore::ZELUUID m_generator;
    std::unique_ptr<ZELXMLSerializer> m_serializer;
    std::unique_ptr<ZELPackageVersionExtension> m_extension;
    std::unique_ptr<ZELPackageFileDescriptor> m_descriptor;
    ZELManifest* m_manifest = nullptr;
    double m_nextPlotOrder = 1.0;
    bool m_eFolioGlobalAdded = false;
    bool m_eVolumeGlobalAdded = false;
    int32_t m_eFolioCount = 0;
    int32_t m_eVolumeCount = 0;
    std::vector<ZELSection*> m_sections;
    std::vector<ZELSection*> m_globalSections;
    ZELEntryNames m_names;

    ZELWriteObserver* m_observer = nullptr;
    ZELSection* m_writingSection = nullptr;
    ZELSection* m_failedSource = nullptr;
    uint64_t m_bytesDone = 0;
    uint64_t m_bytesTotal = 0;
    uint32_t m_resourcesDone = 0;
    uint32_t m_resourcesTotal = 0;
};

// The version the writer puts into every package it writes.
extern ZELTOOLKIT_EXPORT const char16_t kZELToolkitVersion[];

} // namespace ZELToolkit
