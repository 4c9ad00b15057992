#pragma once

#include "zel/package/ZELToolkitExport.h"

#include <map>
#include <vector>

#include "zel/package/ZELXMLSerializable.h"
#include "zelcore/ZELIterator.h"
#include "zelcore/ZELOwnership.h"
#include "zelcore/ZELString.h"

namespace ZELToolkit {

class ZELProperty;

// A keyed set of properties (by category, then name) that owns them, and
// the property containers it holds (owned) or refers to (not owned).
class ZELTOOLKIT_EXPORT ZELPropertyContainer : public ZELCore::ZELOwner {
public:
    // Key: the property's name.
    using PropertyIterator = ZELCore::ZELKVIterator<ZELCore::ZELString, ZELProperty*>;
    using ContainerList = std::vector<ZELPropertyContainer*>;

    explicit ZELPropertyContainer(const ZELCore::ZELString& id = ZELCore::ZELString());
    ZELPropertyContainer(const ZELPropertyContainer&) = delete;
    ZELPropertyContainer& operator=(const ZELPropertyContainer&) = delete;
    ~ZELPropertyContainer() override;

    void ownershipReleased(ZELCore::ZELOwnable* ownable) override;
    void ownableDeleted(ZELCore::ZELOwnable* ownable) override;
    virtual ZELCore::ZELString identifier() const;
    virtual ZELProperty* getProperty(const ZELCore::ZELString& name,
                                     const ZELCore::ZELString& category = ZELCore::ZELString());
    // Over one category in name order, or, for the empty category, over all
    // properties in category then name order. Null when there are none; the
    // caller deletes the iterator.
    virtual PropertyIterator* getPropertyIterator(
        const ZELCore::ZELString& category = ZELCore::ZELString());
    // Without `own` a copy is stored and the caller keeps its object. A
    // property with the same category and name is replaced.
    virtual void addProperty(ZELProperty* property, bool own = true);
    virtual void addPropertyContainer(ZELPropertyContainer* container);
    virtual void addPropertyContainerReference(ZELPropertyContainer* container);
    virtual void listOwnedContainers(ContainerList& out);
    virtual void listReferencedContainers(ContainerList& out);
    virtual void listAllContainers(ContainerList& out);
    virtual void releaseOwnedContainers(ContainerList& out, bool keepAsReferences);
    virtual void releaseReferencedContainers(ContainerList& out);
    virtual void releaseAllContainers(ContainerList& out);
    virtual void copyFrom(ZELPropertyContainer& source, bool takeContainers,
                          bool keepReferencesInSource);

    size_t propertyCount() const;

    // Writes the container as a "Properties" element, after the elements of
    // the containers it owns. A container without properties or references
    // writes nothing of its own; one without id is given one.
    class _Serializer : public ZELXMLSerializable {
    public:
        explicit _Serializer(ZELPropertyContainer& container) : m_container(container) {}
        void serializeXML(ZELXMLSerializer& serializer, int flags) override;

    private:
        ZELPropertyContainer& m_container;
    };
    _Serializer& propertySerializer() { return m_propertySerializer; }

protected:
    ZELCore::ZELString m_id;

private:
    void _erase(ZELProperty* property);

    std::map<ZELCore::ZELString, std::map<ZELCore::ZELString, ZELProperty*>> m_properties;
    ContainerList m_owned;
    ContainerList m_referenced;
    _Serializer m_propertySerializer{*this};
};

} // namespace ZELToolkit
