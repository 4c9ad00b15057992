/*
 * Collects what the manifest reader delivers and owns most of it. Interfaces are kept once per
 * objectId, and dependencies are discarded. Sections go into an ordinary or a global list and into
 * indexes by name and type, which must all be changed together. When a section is deleted
 * elsewhere, ownableDeleted takes it out of all of them, so lookups do not return dead pointers.
 */
#include "zel/package/ZELManifest.h"

#include <algorithm>
#include <new>
#include <utility>

#include "zel/package/ZELDependency.h"
#include "zel/package/ZELInterface.h"
#include "zel/package/ZELProperty.h"
#include "zel/package/ZELSection.h"
#include "zelcore/ZELException.h"

namespace ZELToolkit {

using ZELCore::ZELString;

// Works on its own copy of the list, so sections accepted later do not appear. The sections
// themselves are not copied and must outlive their use here.
ZELManifest::SectionIterator::SectionIterator(std::vector<ZELSection*> sections)
    : m_sections(std::move(sections)) {}

void ZELManifest::SectionIterator::reset() {
    m_index = 0;
}

bool ZELManifest::SectionIterator::valid() {
    return m_index < m_sections.size();
}

// Returns whether there is a section after the step. With two sections and the index at 0, the
// first call gives true, the second false, and further calls stay at the end.
bool ZELManifest::SectionIterator::next() {
    if (valid())
        ++m_index;
    return valid();
}

// The reference is to the iterator's own slot; assigning to it does not change the manifest.
ZELSection*& ZELManifest::SectionIterator::get() {
    if (!valid())
        ZEL_THROW(ZELCore::ZELDoesNotExistException, u"No more elements",
                  "ZELToolkit::ZELManifest::SectionIterator::get");
    return m_sections[m_index];
}

// For reading: the version stays 0 until acceptVersion delivers one. The constructor below has no
// package reader and starts at 6.0.
ZELManifest::ZELManifest(ZELPackageReader* reader)
    : ZELManifestReader(reader, kAll), m_version(0) {}

ZELManifest::ZELManifest(const ZELString& objectId)
    : ZELManifestReader(nullptr, kAll), m_version(6.0), m_objectId(objectId) {}

ZELManifest::~ZELManifest() {
    for (auto& entry : m_interfaces)
        delete entry.second;
    // Has to be the same base pointer that acceptSection passes to own, or the comparison with
    // owner() would fail. Sections with another owner are left alone.
    ZELCore::ZELOwner* self = static_cast<ZELPropertyContainer*>(this);
    std::vector<ZELSection*> owned;
    for (auto* list : {&m_sections, &m_globalSections})
        for (ZELSection* section : *list)
            if (section->owner() == self)
                owned.push_back(section);
    // Lists and indexes are emptied before the deletes, so a notification through ownableDeleted
    // finds nothing to remove, and the loop runs over a separate vector.
    m_sections.clear();
    m_globalSections.clear();
    m_sectionsByName.clear();
    m_sectionsByType.clear();
    for (ZELSection* section : owned)
        delete section;
}

double ZELManifest::acceptVersion(double version) {
    m_version = version;
    return version;
}

const char* ZELManifest::acceptObjectId(const char* objectId) {
    m_objectId = objectId;
    return objectId;
}

ZELDependency* ZELManifest::acceptDependency(ZELDependency* dependency) {
    // Dependencies are not kept; the argument is gone after the call, and null tells the caller
    // so.
    delete dependency;
    return nullptr;
}

ZELInterface* ZELManifest::acceptInterface(ZELInterface* interface) {
    if (!interface)
        return nullptr;
    // The objectId is the key, so it must be set before the interface is accepted. A second object
    // with the same id is deleted and the first is returned; handing in the held one again is
    // harmless.
    auto held = m_interfaces.find(interface->objectId());
    if (held != m_interfaces.end()) {
        if (held->second != interface)
            delete interface;
        return held->second;
    }
    m_interfaces.emplace(interface->objectId(), interface);
    return interface;
}

ZELProperty* ZELManifest::acceptProperty(ZELProperty* property) {
    if (property)
        addProperty(property, true);
    return property;
}

ZELSection* ZELManifest::acceptSection(ZELSection* section) {
    if (!section)
        return nullptr;
    std::vector<ZELSection*>& list = section->isGlobal() ? m_globalSections : m_sections;
    // A section accepted twice is listed once, so it is deleted once.
    if (std::find(list.begin(), list.end(), section) != list.end())
        return section;
    list.push_back(section);
    // A later section with the same name takes over this entry. Both remain in the list and the
    // type index, but getSectionByName returns the later one.
    m_sectionsByName[section->name()] = section;
    m_sectionsByType.emplace(section->type(), section);
    // A section that already has an owner is listed but not taken over, so the destructor will not
    // delete it.
    if (!section->owner())
        section->own(static_cast<ZELPropertyContainer*>(this));
    return section;
}

void ZELManifest::ownableDeleted(ZELCore::ZELOwnable* ownable) {
    if (auto* section = dynamic_cast<ZELSection*>(ownable)) {
        _forget(section);
        return;
    }
    ZELPropertyContainer::ownableDeleted(ownable);
}

void ZELManifest::_forget(ZELSection* section) {
    // By value: the section may have been renamed since it was indexed.
    for (auto it = m_sectionsByName.begin(); it != m_sectionsByName.end(); ++it) {
        // Erasing invalidates the iterator, hence the break. If another section has taken over the
        // name, nothing matches here and that section's entry survives.
        if (it->second == section) {
            m_sectionsByName.erase(it);
            break;
        }
    }
    for (auto* list : {&m_sections, &m_globalSections}) {
        auto it = std::find(list->begin(), list->end(), section);
        if (it != list->end())
            list->erase(it);
    }
    // Searched by pointer as well; several sections can share a type, and the others must stay.
    for (auto it = m_sectionsByType.begin(); it != m_sectionsByType.end(); ++it) {
        if (it->second == section) {
            m_sectionsByType.erase(it);
            break;
        }
    }
}

// Covers ordinary sections, not global ones. The caller owns the iterator and gets null if it
// cannot be allocated.
ZELManifest::SectionIterator* ZELManifest::getSectionIterator() {
    return new (std::nothrow) SectionIterator(m_sections);
}

ZELSection* ZELManifest::getSectionByName(const ZELString& name) const {
    auto found = m_sectionsByName.find(name);
    return found == m_sectionsByName.end() ? nullptr : found->second;
}

std::vector<ZELSection*> ZELManifest::getSectionsByType(const ZELString& type) const {
    std::vector<ZELSection*> found;
    // The type index holds both lists, so global sections are found too; an unknown type gives an
    // empty vector.
    auto range = m_sectionsByType.equal_range(type);
    for (auto it = range.first; it != range.second; ++it)
        found.push_back(it->second);
    return found;
}

} // namespace ZELToolkit
