#pragma once

#include "zel/package/ZELToolkitExport.h"

#include <cstdint>
#include <vector>

#include "zel/package/reader/ZELXMLCallback.h"
#include "zel/package/reader/ZELXMLElementBuilder.h"
#include "zelcore/ZELString.h"

namespace ZELToolkit {

class ZELDefinedObject;
class ZELDefinedObjectInstance;
class ZELPackageReader;
class ZELProperty;

// Reads object definition documents: property sets, objects and their
// placements (instances, numbered 1, 2, ... across the document).
class ZELTOOLKIT_EXPORT ZELObjectDefinitionReader : public ZELXMLCallback {
public:
    using IdList = std::vector<ZELCore::ZELString>;
    using PropertyList = std::vector<ZELProperty*>;

    enum ProviderBits : uint32_t {
        kVersion = 0x01,
        kPropertySets = 0x02,
        kObjects = 0x04,
        kInstances = 0x08,
        kAll = 0xFFFFFFFF,
    };

    ZELObjectDefinitionReader(ZELPackageReader* reader, uint32_t providerBits = kAll);
    ZELObjectDefinitionReader(const ZELObjectDefinitionReader&) = delete;
    ZELObjectDefinitionReader& operator=(const ZELObjectDefinitionReader&) = delete;
    ~ZELObjectDefinitionReader() override;

    void onStartElement(const char* name, ZELAttributeList attributes) override;
    void onEndElement(const char* name) override;
    void onStartNamespace(const char*, const char*) override {}
    void onEndNamespace(const char*) override {}
    void onCharacterData(const char*, int) override {}

    // The base accept operations return their argument and store nothing. When the reader acts as
    // a filter, the returned value is what the filtered reader receives.
    virtual double acceptVersion(double version) { return version; }
    // `properties` is null when the set lists none; a non-null list and
    // its properties pass to the accepting reader.
    virtual PropertyList* acceptPropertySet(const ZELCore::ZELString& id, const IdList& refs,
                                            PropertyList* properties) {
        (void)id;
        (void)refs;
        return properties;
    }
    virtual ZELDefinedObject* acceptDefinedObject(ZELDefinedObject* object) { return object; }
    virtual ZELDefinedObjectInstance* acceptDefinedObjectInstance(
        ZELDefinedObjectInstance* instance) {
        return instance;
    }

    // Not owned.
    void setFilter(ZELObjectDefinitionReader* filter) { m_filter = filter; }

protected:
    ZELPackageReader* m_package;

private:
    // The values equal the provider bits of the same sections, but a state is compared for
    // equality and not combined like a mask.
    enum State { kNoState = 0, kInProperties = 2, kInObjects = 4, kInInstances = 8 };

    void _resetSet();

    uint32_t m_bits;
    ZELObjectDefinitionReader* m_filter = nullptr;
    ZELXMLElementBuilder m_builder;
    State m_state = kNoState;
    int32_t m_instanceCount = 0;
    // An object or an instance, as m_state tells; owned here from its start tag until it is handed
    // over.
    ZELDefinedObject* m_current = nullptr;
    ZELCore::ZELString m_setId;
    IdList m_setRefs;
    // Null until the open set has its first property; owned here until the set ends.
    PropertyList* m_setProperties = nullptr;
};

} // namespace ZELToolkit
