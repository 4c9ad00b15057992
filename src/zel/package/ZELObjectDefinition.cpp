/*
 * Files parsed objects, instances and property lists under their identifiers and takes over their
 * deletion. A property set can be referred to before it is read, so looking one up creates an
 * empty set that a later acceptPropertySet call fills. Whatever arrives under an identifier
 * already in use displaces the earlier item, which is deleted.
 */
#include "zel/package/ZELObjectDefinition.h"

#include <new>

#include "zel/package/ZELDefinedObject.h"
#include "zel/package/ZELProperty.h"
#include "zelcore/ZELException.h"

namespace ZELToolkit {

using ZELCore::ZELString;

// The sets in references are left alone: they belong to m_sets, and ~ZELObjectDefinition deletes
// each of them once.
ZELObjectDefinition::_tPropertySet::~_tPropertySet() {
    if (properties) {
        for (ZELProperty* property : *properties)
            delete property;
        delete properties;
    }
}

ZELObjectDefinition::ZELObjectDefinition(ZELPackageReader* reader)
    : ZELObjectDefinitionReader(reader, kAll) {}

ZELObjectDefinition::~ZELObjectDefinition() {
    for (auto& entry : m_sets)
        delete entry.second;
    for (auto& entry : m_objects)
        delete entry.second;
    for (auto& entry : m_instances)
        delete entry.second;
}

double ZELObjectDefinition::acceptVersion(double version) {
    m_version = version;
    return version;
}

ZELObjectDefinition::_tPropertySet* ZELObjectDefinition::_set(const ZELString& id) {
    _tPropertySet*& slot = m_sets[id];
    if (!slot) {
        slot = new (std::nothrow) _tPropertySet();
        if (!slot) {
            // The lookup above has already inserted a null pointer for id; without the erase it
            // would stay visible through propertySets().
            m_sets.erase(id);
            ZEL_THROW(ZELCore::ZELMemoryException, u"Failed to allocate property set",
                      "ZELToolkit::ZELObjectDefinition::acceptPropertySet");
        }
    }
    return slot;
}

ZELObjectDefinitionReader::PropertyList* ZELObjectDefinition::acceptPropertySet(
    const ZELString& id, const IdList& refs, PropertyList* properties) {
    if (!properties)
        return nullptr;
    _tPropertySet* set = _set(id);
    if (set->properties && set->properties != properties) {
        // A second Properties element with the same id replaces the first.
        for (ZELProperty* property : *set->properties)
            delete property;
        delete set->properties;
    }
    set->properties = properties;
    // Sets are heap objects, so set stays valid while m_sets grows. For id "a" with refs {"b"}, an
    // unread "b" gets a set with null properties, and a later call for "b" fills that same object.
    for (const ZELString& ref : refs)
        set->references.push_back(_set(ref));
    return properties;
}

ZELDefinedObject* ZELObjectDefinition::acceptDefinedObject(ZELDefinedObject* object) {
    if (!object)
        return nullptr;
    ZELDefinedObject*& slot = m_objects[object->id()];
    // For a new identifier slot is null and the delete does nothing; the comparison protects an
    // object that is accepted twice.
    if (slot != object)
        delete slot;
    slot = object;
    return object;
}

ZELDefinedObjectInstance* ZELObjectDefinition::acceptDefinedObjectInstance(
    ZELDefinedObjectInstance* instance) {
    if (!instance)
        return nullptr;
    ZELDefinedObjectInstance*& slot = m_instances[instance->id()];
    if (slot != instance)
        delete slot;
    slot = instance;
    return instance;
}

} // namespace ZELToolkit
