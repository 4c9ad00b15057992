#pragma once

#include "zel/package/ZELToolkitExport.h"

#include "zel/package/ZELSection.h"
#include "zel/package/reader/ZELSectionDescriptorReader.h"

namespace ZELToolkit {

class ZELBookmark;

// Package-wide material of one kind of content: properties, resources and
// a bookmark tree. Reads its own descriptor.
class ZELTOOLKIT_EXPORT ZELGlobalSection : public ZELSection, public ZELGlobalSectionDescriptorReader {
public:
    // The inherited constructors let the creator choose the type, which build hands to the
    // section. The nested factories of the subclasses override build, since this one would create
    // a plain ZELGlobalSection.
    class Factory : public ZELSection::Factory {
    public:
        using ZELSection::Factory::Factory;
        using ZELSection::Factory::build;
        ZELSection* build(const ZELCore::ZELString& name, const ZELCore::ZELString& title,
                          ZELPackageReader* reader) override;
    };

    ZELGlobalSection(const ZELCore::ZELString& type, const ZELCore::ZELString& name,
                     const ZELCore::ZELString& title, ZELPackageReader* reader);
    ~ZELGlobalSection() override;

    // Passing null makes the section act as its own reader.
    ZELResource* readDescriptor(ZELSectionDescriptorReader* reader) override;
    void serializeXML(ZELXMLSerializer& serializer, int flags) override;

protected:
    // The descriptor's "Global" element with the kind's namespace flag.
    void _serializeGlobal(ZELXMLSerializer& serializer, int flags, int kindFlag,
                          const char16_t* namespaceName);

public:
    // ZELManifest::acceptSection picks its list by this value, so a section for which it is true
    // does not turn up in getSectionIterator.
    bool isGlobal() const override { return true; }

    const char* acceptName(const char* name) override;
    double acceptVersion(double version) override;
    ZELProperty* acceptProperty(ZELProperty* property) override;
    ZELResource* acceptResource(ZELResource* resource) override;
    ZELFontResource* acceptFontResource(ZELFontResource* resource) override;
    ZELGraphicResource* acceptGraphicResource(ZELGraphicResource* resource) override;
    ZELImageResource* acceptImageResource(ZELImageResource* resource) override;
    // Takes ownership of the bookmark and deletes a different one held before, so pointers from an
    // earlier rootBookmark() call become invalid.
    ZELBookmark* acceptBookmark(ZELBookmark* bookmark) override;

    // The root of the bookmark tree, or null.
    ZELBookmark* rootBookmark() const { return m_rootBookmark; }

private:
    // Owned; deleted by the destructor or when another root replaces it.
    ZELBookmark* m_rootBookmark = nullptr;
};

extern ZELTOOLKIT_EXPORT const char16_t kZELEFolioGlobalType[];   // "com.kestrane.zel.eFolioGlobal"
extern ZELTOOLKIT_EXPORT const char16_t kZELEVolumeGlobalType[];  // "com.kestrane.zel.eVolumeGlobal"

class ZELTOOLKIT_EXPORT ZELEFolioGlobalSection : public ZELGlobalSection {
public:
    class Factory : public ZELGlobalSection::Factory {
    public:
        Factory() : ZELGlobalSection::Factory(kZELEFolioGlobalType) {}
        using ZELSection::Factory::build;
        // The using declaration above is repeated at this level because this override hides the
        // inherited overloads again.
        ZELSection* build(const ZELCore::ZELString& name, const ZELCore::ZELString& title,
                          ZELPackageReader* reader) override;
    };

    ZELEFolioGlobalSection(const ZELCore::ZELString& name, const ZELCore::ZELString& title,
                           ZELPackageReader* reader);
    void serializeXML(ZELXMLSerializer& serializer, int flags) override;
};

class ZELTOOLKIT_EXPORT ZELEVolumeGlobalSection : public ZELGlobalSection {
public:
    class Factory : public ZELGlobalSection::Factory {
    public:
        Factory() : ZELGlobalSection::Factory(kZELEVolumeGlobalType) {}
        using ZELSection::Factory::build;
        ZELSection* build(const ZELCore::ZELString& name, const ZELCore::ZELString& title,
                          ZELPackageReader* reader) override;
    };

    ZELEVolumeGlobalSection(const ZELCore::ZELString& name, const ZELCore::ZELString& title,
                            ZELPackageReader* reader);
    void serializeXML(ZELXMLSerializer& serializer, int flags) override;
};

} // namespace ZELToolkit
