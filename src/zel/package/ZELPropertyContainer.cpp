/*
 * Keeps properties in a map of categories, each a map of names, next to two lists of other
 * containers: those to delete and those merely referred to. addProperty owns the given object or a
 * copy of it, and a property that is being deleted reports through ownableDeleted, which drops its
 * entry. Before deleting a property the code asks for its owner(), since ownership may have passed
 * elsewhere. The release methods and copyFrom move containers between lists, and with them the
 * duty to delete.
 */
#include "zel/package/ZELPropertyContainer.h"

#include <new>
#include <utility>

#include "zel/package/ZELProperty.h"
#include "zelcore/ZELException.h"

namespace ZELToolkit {

using ZELCore::ZELString;

namespace {

// A snapshot of (name, property) pairs, so the iterator does not depend on
// the container's inner layout.
class SnapshotIterator : public ZELPropertyContainer::PropertyIterator {
public:
    // Starts on the first item. The pairs hold pointers, not property copies: properties added
    // later are not seen, and one that is deleted must not be used through the iterator.
    explicit SnapshotIterator(std::vector<std::pair<ZELString, ZELProperty*>> items)
        : m_items(std::move(items)) {}
    void reset() override { m_index = 0; }
    bool valid() override { return m_index < m_items.size(); }
    // At the end the index stays at the size, so further calls keep returning false until reset().
    bool next() override {
        if (valid())
            ++m_index;
        return valid();
    }
    ZELString& key() override { return current("key").first; }
    ZELProperty*& value() override { return current("value").second; }

private:
    std::pair<ZELString, ZELProperty*>& current(const char*) {
        if (!valid())
            ZEL_THROW(ZELCore::ZELDoesNotExistException, u"No more elements",
                      "ZELToolkit::ZELPropertyContainer::PropertyIterator::get");
        return m_items[m_index];
    }

    std::vector<std::pair<ZELString, ZELProperty*>> m_items;
    size_t m_index = 0;
};

} // namespace

ZELPropertyContainer::ZELPropertyContainer(const ZELString& id) : m_id(id) {}

ZELPropertyContainer::~ZELPropertyContainer() {
    for (auto& category : m_properties)
        for (auto& entry : category.second)
            if (entry.second->owner() == this)
                delete entry.second;
    // Only m_owned is deleted; the containers in m_referenced belong to others.
    for (ZELPropertyContainer* container : m_owned)
        delete container;
}

// Leaves the maps as they are, so an entry here is no proof of ownership; deletions therefore test
// owner() first.
void ZELPropertyContainer::ownershipReleased(ZELCore::ZELOwnable*) {}

void ZELPropertyContainer::ownableDeleted(ZELCore::ZELOwnable* ownable) {
    if (auto* property = dynamic_cast<ZELProperty*>(ownable))
        _erase(property);
}

// Removes the entry of this very property; another property that holds
// the same key now is left alone.
void ZELPropertyContainer::_erase(ZELProperty* property) {
    // Searches with the property's present category and name, so these must be the ones it was
    // added under.
    auto category = m_properties.find(property->category());
    if (category == m_properties.end())
        return;
    auto entry = category->second.find(property->name());
    if (entry == category->second.end() || entry->second != property)
        return;
    category->second.erase(entry);
    // Dropping an emptied category keeps the rule that each category in the map has at least one
    // property.
    if (category->second.empty())
        m_properties.erase(category);
}

ZELString ZELPropertyContainer::identifier() const {
    return m_id;
}

ZELProperty* ZELPropertyContainer::getProperty(const ZELString& name, const ZELString& category) {
    auto chain = m_properties.find(category);
    if (chain == m_properties.end())
        return nullptr;
    auto entry = chain->second.find(name);
    return entry == chain->second.end() ? nullptr : entry->second;
}

// The empty category selects everything, so properties stored without a category cannot be listed
// alone. A full walk can repeat a key: with "x" in both categories "a" and "b", it yields "x"
// twice.
ZELPropertyContainer::PropertyIterator* ZELPropertyContainer::getPropertyIterator(
    const ZELString& category) {
    std::vector<std::pair<ZELString, ZELProperty*>> items;
    for (auto& chain : m_properties) {
        if (!category.empty() && chain.first != category)
            continue;
        for (auto& entry : chain.second)
            items.emplace_back(entry.first, entry.second);
    }
    if (items.empty())
        return nullptr;
    // A failed allocation also gives null, the same result as having no properties.
    return new (std::nothrow) SnapshotIterator(std::move(items));
}

void ZELPropertyContainer::addProperty(ZELProperty* property, bool own) {
    if (!property)
        ZEL_THROW(ZELCore::ZELNullPointerException, u"Property was null",
                  "ZELToolkit::ZELPropertyContainer::addProperty");
    if (!own) {
        property = new (std::nothrow) ZELProperty(*property);
        if (!property)
            ZEL_THROW(ZELCore::ZELMemoryException, u"Failed to allocate new property",
                      "ZELToolkit::ZELPropertyContainer::addProperty");
    }
    property->own(this);
    ZELProperty*& slot = m_properties[property->category()][property->name()];
    // The new pointer is stored before the old property is deleted. That property's destructor
    // leads back to _erase, which then finds a different object under the key and keeps the entry;
    // in the other order the new entry's slot would be erased.
    ZELProperty* held = slot;
    slot = property;
    // The same object added again stays; a replaced one is deleted only
    // when this container still owns it.
    if (held && held != property && held->owner() == this)
        delete held;
}

void ZELPropertyContainer::addPropertyContainer(ZELPropertyContainer* container) {
    if (!container)
        ZEL_THROW(ZELCore::ZELNullPointerException, u"Property container was null",
                  "ZELToolkit::ZELPropertyContainer::addPropertyContainer");
    // The destructor deletes each entry, so a container may be added only once and must have no
    // other owner.
    m_owned.push_back(container);
}

// Null is ignored here, while addPropertyContainer throws. The container is not deleted by this
// one and must live as long as it is used through the list.
void ZELPropertyContainer::addPropertyContainerReference(ZELPropertyContainer* container) {
    if (container)
        m_referenced.push_back(container);
}

void ZELPropertyContainer::listOwnedContainers(ContainerList& out) {
    out.insert(out.end(), m_owned.begin(), m_owned.end());
}

void ZELPropertyContainer::listReferencedContainers(ContainerList& out) {
    out.insert(out.end(), m_referenced.begin(), m_referenced.end());
}

void ZELPropertyContainer::listAllContainers(ContainerList& out) {
    listOwnedContainers(out);
    listReferencedContainers(out);
}

// Appends to out without clearing it, and the receiver becomes responsible for deleting what was
// added. With keepAsReferences the containers stay listed here, no longer owned.
void ZELPropertyContainer::releaseOwnedContainers(ContainerList& out, bool keepAsReferences) {
    out.insert(out.end(), m_owned.begin(), m_owned.end());
    if (keepAsReferences)
        m_referenced.insert(m_referenced.end(), m_owned.begin(), m_owned.end());
    m_owned.clear();
}

void ZELPropertyContainer::releaseReferencedContainers(ContainerList& out) {
    out.insert(out.end(), m_referenced.begin(), m_referenced.end());
    m_referenced.clear();
}

void ZELPropertyContainer::releaseAllContainers(ContainerList& out) {
    // Must pass false: with true the owned containers would join m_referenced and the next call
    // would list them again. One owned and one referenced container give two entries in out, not
    // three.
    releaseOwnedContainers(out, false);
    releaseReferencedContainers(out);
}

void ZELPropertyContainer::copyFrom(ZELPropertyContainer& source, bool takeContainers,
                                    bool keepReferencesInSource) {
    // Copying onto itself would insert a vector's own range into that vector, which std::vector
    // does not permit.
    if (&source == this)
        return;
    // The source keeps its properties; the copies replace those held here under the same category
    // and name.
    for (auto& chain : source.m_properties)
        for (auto& entry : chain.second)
            addProperty(entry.second, false);
    if (takeContainers) {
        ContainerList taken;
        source.releaseOwnedContainers(taken, keepReferencesInSource);
        m_owned.insert(m_owned.end(), taken.begin(), taken.end());
    } else {
        // The source still owns these and will delete them, so it must outlive their use from
        // here. keepReferencesInSource has no effect in this branch.
        m_referenced.insert(m_referenced.end(), source.m_owned.begin(), source.m_owned.end());
    }
    m_referenced.insert(m_referenced.end(), source.m_referenced.begin(), source.m_referenced.end());
}

// Counts this container's own properties, not those of the containers it owns or refers to.
size_t ZELPropertyContainer::propertyCount() const {
    size_t n = 0;
    for (auto& chain : m_properties)
        n += chain.second.size();
    return n;
}

} // namespace ZELToolkit
