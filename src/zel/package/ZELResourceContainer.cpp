/*
 * Indexes resources by href, objectId, role and MIME type, with parent links beside them. The href
 * map decides what is held: one resource per href, and both lookups for removal and the destructor
 * start from it. Additions go through addResource and removals through _remove, which keep the
 * indexes in step, so the indexed attributes must not change while a resource is held. Owned
 * resources may also be deleted from outside; their destructor reports to ownableDeleted, which
 * clears the entries. Iterators work on snapshots and are not affected by later changes to the
 * maps.
 */
#include "zel/package/ZELResourceContainer.h"

#include <new>
#include <utility>

#include "zel/package/ZELResource.h"
#include "zelcore/ZELException.h"

namespace ZELToolkit {

using ZELCore::ZELString;

namespace {

// Removes one pair only; erasing by key would drop the other resources that share the role or MIME
// type. It returns at once because the erase invalidates the iterator.
void eraseValue(std::multimap<ZELString, ZELResource*>& index, const ZELString& key,
                ZELResource* resource) {
    auto range = index.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == resource) {
            index.erase(it);
            return;
        }
    }
}

// Takes the function name as an argument so that the exception names the accessor that was called.
[[noreturn]] void noMoreElements(const char* function) {
    throw ZELCore::ZELDoesNotExistException(u"No more elements", function, ZEL_WFILE, __LINE__);
}

} // namespace

ZELResourceContainer::ResourceIterator::ResourceIterator(std::vector<ZELResource*> resources)
    : m_resources(std::move(resources)) {}

void ZELResourceContainer::ResourceIterator::reset() {
    m_index = 0;
}

bool ZELResourceContainer::ResourceIterator::valid() {
    return m_index < m_resources.size();
}

// Stops at the size, so calls after the last element keep returning false.
bool ZELResourceContainer::ResourceIterator::next() {
    if (valid())
        ++m_index;
    return valid();
}

// The reference is to the iterator's own slot; assigning to it does not change the container.
ZELResource*& ZELResourceContainer::ResourceIterator::get() {
    if (!valid())
        noMoreElements("ZELToolkit::ZELResourceContainer::ResourceIterator::get");
    return m_resources[m_index];
}

ZELResourceContainer::ResourceKVIterator::ResourceKVIterator(
    std::vector<std::pair<ZELString, ZELResource*>> items)
    : m_items(std::move(items)) {}

void ZELResourceContainer::ResourceKVIterator::reset() {
    m_index = 0;
}

bool ZELResourceContainer::ResourceKVIterator::valid() {
    return m_index < m_items.size();
}

bool ZELResourceContainer::ResourceKVIterator::next() {
    if (valid())
        ++m_index;
    return valid();
}

ZELString& ZELResourceContainer::ResourceKVIterator::key() {
    if (!valid())
        noMoreElements("ZELToolkit::ZELResourceContainer::ResourceKVIterator::key");
    return m_items[m_index].first;
}

ZELResource*& ZELResourceContainer::ResourceKVIterator::value() {
    if (!valid())
        noMoreElements("ZELToolkit::ZELResourceContainer::ResourceKVIterator::value");
    return m_items[m_index].second;
}

ZELResourceContainer::~ZELResourceContainer() {
    // Collected first because each delete calls back into ownableDeleted, which could otherwise
    // change m_byHref during the loop.
    std::vector<ZELResource*> owned;
    for (auto& entry : m_byHref)
        if (entry.second->owner() == this)
            owned.push_back(entry.second);
    // With the map empty, those callbacks find nothing and return without touching the other
    // indexes.
    m_byHref.clear();
    for (ZELResource* resource : owned)
        delete resource;
}

void ZELResourceContainer::ownableDeleted(ZELCore::ZELOwnable* ownable) {
    auto* resource = dynamic_cast<ZELResource*>(ownable);
    if (!resource)
        return;
    // Another resource may hold this href, so the pointer is compared as well. The resource is
    // already being destroyed, hence false: _remove must not delete it again.
    auto held = m_byHref.find(resource->href());
    if (held != m_byHref.end() && held->second == resource)
        _remove(resource, false);
}

void ZELResourceContainer::addResource(ZELResource* resource, bool own, bool replace,
                                       bool deleteReplaced, ZELResource* parent) {
    if (!resource)
        return;
    // Runs before the check for a resource already held, so adding one again with own set can make
    // this container its owner.
    if (own)
        resource->own(this);
    // The href is the main key, so a resource without one gets a generated value before the
    // lookup.
    if (resource->href().empty())
        resource->setHref(m_generator.next(true));
    auto held = m_byHref.find(resource->href());
    if (held != m_byHref.end()) {
        // Adding a resource that is held already changes nothing.
        if (held->second == resource)
            return;
        if (!replace) {
            // Not taken: the caller keeps the resource.
            resource->disown(this, true);
            return;
        }
        // Must come before the new entry is stored: both resources have the same href, and _remove
        // erases by href, so afterwards it would take out the new one.
        _remove(held->second, deleteReplaced);
    }
    m_byHref[resource->href()] = resource;
    // An empty objectId is not indexed, and for a repeated one the latest resource takes the slot.
    if (!resource->objectId().empty())
        m_byObjectId[resource->objectId()] = resource;
    // Many resources can share a role or MIME type; entries with equal keys keep the order in
    // which they were added.
    m_byRole.emplace(resource->role(), resource);
    m_byMimeType.emplace(resource->mimeType(), resource);
    if (parent)
        m_children.emplace(parent, resource);
}

// Expects a resource that is held under its href, which the callers make sure of. Returns null if
// it was deleted, otherwise the resource, no longer owned here.
ZELResource* ZELResourceContainer::_remove(ZELResource* resource, bool deleteIfOwned) {
    m_byHref.erase(resource->href());
    if (!resource->objectId().empty()) {
        auto byId = m_byObjectId.find(resource->objectId());
        // A later resource may have taken over the same objectId. If A and then B were added with
        // "7", removing A leaves "7" pointing to B.
        if (byId != m_byObjectId.end() && byId->second == resource)
            m_byObjectId.erase(byId);
    }
    eraseValue(m_byRole, resource->role(), resource);
    eraseValue(m_byMimeType, resource->mimeType(), resource);
    // The resource can be on either side of a pair, so the whole map is scanned. Children of a
    // removed parent stay in the container and lose only the link.
    for (auto it = m_children.begin(); it != m_children.end();) {
        if (it->first == resource || it->second == resource)
            it = m_children.erase(it);
        else
            ++it;
    }
    // By now the href entry is gone, so the callback from the destructor finds nothing and does
    // not enter _remove a second time.
    if (deleteIfOwned && resource->owner() == this) {
        delete resource;
        return nullptr;
    }
    resource->disown(this, true);
    return resource;
}

ZELResource* ZELResourceContainer::removeResource(ZELResource* resource, bool deleteIfOwned) {
    if (!resource)
        return nullptr;
    auto held = m_byHref.find(resource->href());
    if (held == m_byHref.end())
        return nullptr;
    // A different object under the same href is reported as an error, whereas an href that is not
    // held just gives null.
    if (held->second != resource)
        ZEL_THROW(ZELCore::ZELTypeMismatchException,
                  u"Resource with matching HREF was found but was not the same object",
                  "ZELToolkit::ZELResourceContainer::removeResource");
    return _remove(resource, deleteIfOwned);
}

ZELResourceContainer::ResourceIterator* ZELResourceContainer::removeResourcesByRole(
    const ZELString& role, bool deleteIfOwned) {
    // Collected before any removal, because _remove erases from m_byRole and would invalidate the
    // range being walked.
    std::vector<ZELResource*> found;
    auto range = m_byRole.equal_range(role);
    for (auto it = range.first; it != range.second; ++it)
        found.push_back(it->second);
    if (found.empty())
        return nullptr;
    std::vector<ZELResource*> kept;
    for (ZELResource* resource : found)
        if (ZELResource* left = _remove(resource, deleteIfOwned))
            kept.push_back(left);
    // In this mode the result is null whatever was removed; otherwise the caller gets an iterator
    // over the resources taken out.
    if (deleteIfOwned)
        return nullptr;
    auto* iterator = new (std::nothrow) ResourceIterator(std::move(kept));
    if (!iterator)
        ZEL_THROW(ZELCore::ZELMemoryException, u"Failed to allocate memory",
                  "ZELToolkit::ZELResourceContainer::removeResourcesByRole");
    return iterator;
}

ZELResource* ZELResourceContainer::getResourceByHref(const ZELString& href) {
    auto held = m_byHref.find(href);
    return held == m_byHref.end() ? nullptr : held->second;
}

ZELResource* ZELResourceContainer::getResourceByObjectId(const ZELString& objectId) {
    auto held = m_byObjectId.find(objectId);
    return held == m_byObjectId.end() ? nullptr : held->second;
}

ZELResourceContainer::ResourceIterator* ZELResourceContainer::getResourcesByRole(
    const ZELString& role) {
    std::vector<ZELResource*> found;
    auto range = m_byRole.equal_range(role);
    for (auto it = range.first; it != range.second; ++it)
        found.push_back(it->second);
    // An unused role gives an iterator that is not valid() rather than null; null means that the
    // allocation failed.
    return new (std::nothrow) ResourceIterator(std::move(found));
}

// The keys are roles, not hrefs, in ascending order. Each held resource has exactly one role
// entry, even when its role is empty, so the walk covers them all.
ZELResourceContainer::ResourceKVIterator* ZELResourceContainer::getResources() {
    std::vector<std::pair<ZELString, ZELResource*>> items(m_byRole.begin(), m_byRole.end());
    return new (std::nothrow) ResourceKVIterator(std::move(items));
}

} // namespace ZELToolkit
