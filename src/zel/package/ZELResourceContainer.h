#pragma once

#include "zel/package/ZELToolkitExport.h"

#include <map>
#include <vector>

#include "zel/package/ZELXMLSerializable.h"
#include "zelcore/ZELIterator.h"
#include "zelcore/ZELOwnership.h"
#include "zelcore/ZELString.h"
#include "zelcore/ZELUUID.h"

namespace ZELToolkit {

class ZELResource;

// The resources of a section, indexed by href, objectId, role and MIME
// type, with parent links. One resource per href.
class ZELTOOLKIT_EXPORT ZELResourceContainer : public ZELCore::ZELOwner {
public:
    // Iterates a snapshot of resources taken when the iterator was made.
    class ResourceIterator : public ZELCore::ZELIterator<ZELResource*> {
    public:
        explicit ResourceIterator(std::vector<ZELResource*> resources);
        void reset() override;
        bool valid() override;
        bool next() override;
        ZELResource*& get() override;
        size_t count() const { return m_resources.size(); }

    private:
        std::vector<ZELResource*> m_resources;
        size_t m_index = 0;
    };

    // Key: the resource's role.
    class ResourceKVIterator : public ZELCore::ZELKVIterator<ZELCore::ZELString, ZELResource*> {
    public:
        explicit ResourceKVIterator(std::vector<std::pair<ZELCore::ZELString, ZELResource*>> items);
        void reset() override;
        bool valid() override;
        bool next() override;
        ZELCore::ZELString& key() override;
        ZELResource*& value() override;

    private:
        std::vector<std::pair<ZELCore::ZELString, ZELResource*>> m_items;
        size_t m_index = 0;
    };

    ZELResourceContainer() = default;
    ZELResourceContainer(const ZELResourceContainer&) = delete;
    ZELResourceContainer& operator=(const ZELResourceContainer&) = delete;
    ~ZELResourceContainer() override;

    void ownableDeleted(ZELCore::ZELOwnable* ownable) override;

    // A resource without href gets a generated 22-character one. With
    // `replace`, a different resource held under the same href is removed
    // first (and deleted when `deleteReplaced` is set and it is owned here);
    // without it, the new resource is not taken and stays the caller's.
    void addResource(ZELResource* resource, bool own = true, bool replace = true,
                     bool deleteReplaced = true, ZELResource* parent = nullptr);
    // Answers the resource when it is not deleted.
    ZELResource* removeResource(ZELResource* resource, bool deleteIfOwned);
    // An iterator over the removed resources (which then belong to the
    // caller), or null when deleting or when no resource had the role.
    ResourceIterator* removeResourcesByRole(const ZELCore::ZELString& role, bool deleteIfOwned);
    ZELResource* getResourceByHref(const ZELCore::ZELString& href);
    ZELResource* getResourceByObjectId(const ZELCore::ZELString& objectId);
    // In insertion order; the caller deletes the iterator.
    ResourceIterator* getResourcesByRole(const ZELCore::ZELString& role);
    // All resources in role order; the caller deletes the iterator.
    ResourceKVIterator* getResources();
    size_t resourceCount() const { return m_byHref.size(); }

    const ZELCore::ZELString& pathPrefix() const { return m_pathPrefix; }
    void setPathPrefix(const ZELCore::ZELString& prefix) { m_pathPrefix = prefix; }

    // Writes the resources: the manifest's "Toc" (preparing each for
    // writing under the path prefix) or a descriptor's "Resources".
    class _Serializer : public ZELXMLSerializable {
    public:
        explicit _Serializer(ZELResourceContainer& container) : m_container(container) {}
        void serializeXML(ZELXMLSerializer& serializer, int flags) override;

    private:
        ZELResourceContainer& m_container;
    };
    _Serializer& resourceSerializer() { return m_resourceSerializer; }

protected:
    ZELCore::ZELUUID m_generator;

private:
    ZELResource* _remove(ZELResource* resource, bool deleteIfOwned);

    std::map<ZELCore::ZELString, ZELResource*> m_byHref;
    std::map<ZELCore::ZELString, ZELResource*> m_byObjectId;
    std::multimap<ZELCore::ZELString, ZELResource*> m_byRole;
    std::multimap<ZELCore::ZELString, ZELResource*> m_byMimeType;
    std::multimap<ZELResource*, ZELResource*> m_children;
    ZELCore::ZELString m_pathPrefix;
    _Serializer m_resourceSerializer{*this};
};

} // namespace ZELToolkit
