#pragma once

#include "zel/package/ZELToolkitExport.h"

#include <cstdint>

#include "zel/package/reader/ZELXMLCallback.h"
#include "zel/package/reader/ZELXMLElementBuilder.h"

namespace ZELToolkit {

class ZELDependency;
class ZELInterface;
class ZELPackageReader;
class ZELProperty;
class ZELSection;

// Reads a manifest document and hands what it finds to its accept
// operations, first through the filter reader if one is set. The base
// accept operations keep nothing; ZELManifest stores what it is given.
class ZELTOOLKIT_EXPORT ZELManifestReader : public ZELXMLCallback {
public:
    enum ProviderBits : uint32_t {
        kVersion = 0x01,
        kObjectId = 0x02,
        kDependencies = 0x04,
        kInterfaces = 0x08,
        kProperties = 0x10,
        kSections = 0x20,
        kAll = 0xFF,
    };

    ZELManifestReader(ZELPackageReader* reader, uint32_t providerBits);
    ZELManifestReader(const ZELManifestReader&) = delete;
    ZELManifestReader& operator=(const ZELManifestReader&) = delete;
    ~ZELManifestReader() override;

    void onStartElement(const char* name, ZELAttributeList attributes) override;
    void onEndElement(const char* name) override;
    void onStartNamespace(const char*, const char*) override {}
    void onEndNamespace(const char*) override {}
    void onCharacterData(const char*, int) override {}

    virtual double acceptVersion(double version) { return version; }
    virtual const char* acceptObjectId(const char* objectId) { return objectId; }
    virtual ZELDependency* acceptDependency(ZELDependency* dependency) { return dependency; }
    virtual ZELInterface* acceptInterface(ZELInterface* interface) { return interface; }
    virtual ZELProperty* acceptProperty(ZELProperty* property) { return property; }
    virtual ZELSection* acceptSection(ZELSection* section) { return section; }

    // Not owned; must outlive the reading.
    void setFilter(ZELManifestReader* filter) { m_filter = filter; }
    ZELManifestReader* filter() const { return m_filter; }
    uint32_t providerBits() const { return m_bits; }

protected:
    ZELPackageReader* m_package;

private:
    void _closeItem();

    uint32_t m_bits;
    ZELManifestReader* m_filter = nullptr;
    ZELXMLElementBuilder m_builder;
    uint32_t m_collection = 0;
    // The item being read; at most one is set, matching the collection.
    ZELDependency* m_dependency = nullptr;
    ZELInterface* m_interface = nullptr;
    ZELProperty* m_property = nullptr;
    ZELSection* m_section = nullptr;
};

} // namespace ZELToolkit
