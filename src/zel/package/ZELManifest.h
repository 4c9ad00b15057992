#pragma once

#include "zel/package/ZELToolkitExport.h"

#include <map>
#include <vector>

#include "zel/package/ZELPropertyContainer.h"
#include "zel/package/ZELXMLSerializable.h"
#include "zel/package/reader/ZELManifestReader.h"
#include "zelcore/ZELIterator.h"
#include "zelcore/ZELString.h"

namespace ZELToolkit {

class ZELInterface;
class ZELPackageReader;
class ZELSection;

// A package's "manifest.xml" in memory: version, identifier, document
// interfaces, package properties and sections. A manifest made for reading
// is filled by the package reader; it owns the interfaces and the sections
// it accepted without an owner.
class ZELTOOLKIT_EXPORT ZELManifest : public ZELManifestReader,
                    public ZELXMLSerializable,
                    public ZELPropertyContainer {
public:
    // Walks section pointers in acceptance order.
    class SectionIterator : public ZELCore::ZELIterator<ZELSection*> {
    public:
        explicit SectionIterator(std::vector<ZELSection*> sections);
        void reset() override;
        bool valid() override;
        bool next() override;
        ZELSection*& get() override;

    private:
        std::vector<ZELSection*> m_sections;
        size_t m_index = 0;
    };

    // For reading: bound to the package reader, all provider bits set.
    explicit ZELManifest(ZELPackageReader* reader);
    // For writing: version 6.0 and the given identifier.
    explicit ZELManifest(const ZELCore::ZELString& objectId);
    ~ZELManifest() override;

    double acceptVersion(double version) override;
    const char* acceptObjectId(const char* objectId) override;
    ZELDependency* acceptDependency(ZELDependency* dependency) override;
    ZELInterface* acceptInterface(ZELInterface* interface) override;
    ZELProperty* acceptProperty(ZELProperty* property) override;
    ZELSection* acceptSection(ZELSection* section) override;

    // The manifest document; the writer calls it in manifest mode.
    void serializeXML(ZELXMLSerializer& serializer, int flags) override;

    void ownableDeleted(ZELCore::ZELOwnable* ownable) override;

    // The non-global sections; the caller deletes the iterator.
    SectionIterator* getSectionIterator();

    double version() const { return m_version; }
    const ZELCore::ZELString& objectId() const { return m_objectId; }
    // By objectId, ascending.
    const std::map<ZELCore::ZELString, ZELInterface*>& interfaces() const { return m_interfaces; }
    const std::vector<ZELSection*>& sections() const { return m_sections; }
    const std::vector<ZELSection*>& globalSections() const { return m_globalSections; }
    ZELSection* getSectionByName(const ZELCore::ZELString& name) const;
    // Every accepted section of a type, in acceptance order.
    std::vector<ZELSection*> getSectionsByType(const ZELCore::ZELString& type) const;

private:
    void _forget(ZELSection* section);

    double m_version;
    ZELCore::ZELString m_objectId;
    std::map<ZELCore::ZELString, ZELInterface*> m_interfaces;
    std::vector<ZELSection*> m_sections;
    std::vector<ZELSection*> m_globalSections;
    std::map<ZELCore::ZELString, ZELSection*> m_sectionsByName;
    std::multimap<ZELCore::ZELString, ZELSection*> m_sectionsByType;
};

} // namespace ZELToolkit
