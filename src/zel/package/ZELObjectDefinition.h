#pragma once

#include "zel/package/ZELToolkitExport.h"

#include <map>
#include <vector>

#include "zel/package/reader/ZELObjectDefinitionReader.h"
#include "zelcore/ZELString.h"

namespace ZELToolkit {

class ZELDefinedObject;
class ZELDefinedObjectInstance;
class ZELPackageReader;
class ZELProperty;

// One or more object definition documents in memory: property sets,
// defined objects and instances by identifier. Owns everything in it.
class ZELTOOLKIT_EXPORT ZELObjectDefinition : public ZELObjectDefinitionReader {
public:
    struct _tPropertySet {
        ~_tPropertySet();
        // Null until a Properties element with this set's id is read.
        PropertyList* properties = nullptr;
        // Not owned: these point to sets in the same m_sets, so two sets may refer to each other
        // without being deleted twice.
        std::vector<_tPropertySet*> references;
    };

    explicit ZELObjectDefinition(ZELPackageReader* reader);
    ~ZELObjectDefinition() override;

    double acceptVersion(double version) override;
    PropertyList* acceptPropertySet(const ZELCore::ZELString& id, const IdList& refs,
                                    PropertyList* properties) override;
    ZELDefinedObject* acceptDefinedObject(ZELDefinedObject* object) override;
    ZELDefinedObjectInstance* acceptDefinedObjectInstance(
        ZELDefinedObjectInstance* instance) override;

    double version() const { return m_version; }
    // Includes sets that were only referred to, so check properties for null before use.
    const std::map<ZELCore::ZELString, _tPropertySet*>& propertySets() const { return m_sets; }
    const std::map<ZELCore::ZELString, ZELDefinedObject*>& definedObjects() const {
        return m_objects;
    }
    const std::map<ZELCore::ZELString, ZELDefinedObjectInstance*>& instances() const {
        return m_instances;
    }

private:
    // Finds the set for id or adds an empty one; a failed allocation throws, so the result is not
    // null.
    _tPropertySet* _set(const ZELCore::ZELString& id);

    double m_version = 0;
    std::map<ZELCore::ZELString, _tPropertySet*> m_sets;
    std::map<ZELCore::ZELString, ZELDefinedObject*> m_objects;
    std::map<ZELCore::ZELString, ZELDefinedObjectInstance*> m_instances;
};

} // namespace ZELToolkit
