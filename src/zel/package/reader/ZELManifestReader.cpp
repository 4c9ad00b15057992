/*
 * Turns the start and end events of a manifest into model objects, using nesting depth to tell
 * what an element means. m_depth counts the open elements: the root is checked at 0, a collection
 * is chosen at 1, an item is built at 2, and an open section receives its Source at 3 and its
 * resources at 4. An item waits in its member until its end event, then passes through m_filter,
 * if there is one, to the matching accept method. m_bits selects which parts are read at all.
 */
#include "zel/package/reader/ZELManifestReader.h"

#include <memory>

#include "zel/package/ZELAttributes.h"
#include "zel/package/ZELDependency.h"
#include "zel/package/ZELInterface.h"
#include "zel/package/ZELProperty.h"
#include "zel/package/ZELSection.h"
#include "zel/package/ZELSectionBuilder.h"
#include "zel/package/ZELSource.h"
#include "zel/package/reader/ZELPackageReader.h"

namespace ZELToolkit {

ZELManifestReader::ZELManifestReader(ZELPackageReader* reader, uint32_t providerBits)
    : m_package(reader), m_bits(providerBits) {}

ZELManifestReader::~ZELManifestReader() {
    // An item left open by a document that stopped early.
    delete m_dependency;
    delete m_interface;
    delete m_property;
    delete m_section;
}

void ZELManifestReader::onStartElement(const char* name, ZELAttributeList attributes) {
    const char* local = zelLocalName(name, kZELPrefixZel);
    switch (m_depth) {
    case 0:
        if (!zelStrEqual(local, "Manifest")) {
            // With no bits left, no collection can be chosen below, so the rest of a document with
            // another root is passed over.
            m_bits = 0;
            break;
        }
        if (m_bits & (kVersion | kObjectId)) {
            zelForEachFirstAttribute(attributes, kZELPrefixZel, {"version", "objectId"},
                                     [&](size_t which, const char* value) {
                                         // The bits are tested again because the outer test passes
                                         // when just one of the two is wanted. The filter sees the
                                         // value first, and its answer is what gets accepted.
                                         if (which == 0 && (m_bits & kVersion)) {
                                             double v = zelParseDouble(value);
                                             acceptVersion(m_filter ? m_filter->acceptVersion(v)
                                                                    : v);
                                         } else if (which == 1 && (m_bits & kObjectId)) {
                                             acceptObjectId(m_filter ? m_filter->acceptObjectId(value)
                                                                     : value);
                                         }
                                     });
        }
        break;
    // A collection that is unknown or not asked for sets 0, which makes the deeper cases ignore
    // its whole content.
    case 1:
        if (zelStrEqual(local, "Properties") && (m_bits & kProperties))
            m_collection = kProperties;
        else if (zelStrEqual(local, "Interfaces") && (m_bits & kInterfaces))
            m_collection = kInterfaces;
        else if (zelStrEqual(local, "Sections") && (m_bits & kSections))
            m_collection = kSections;
        else if (zelStrEqual(local, "Dependencies") && (m_bits & kDependencies))
            m_collection = kDependencies;
        else
            m_collection = 0;
        break;
    // An element of another name builds nothing here, yet its end still reaches _closeItem, which
    // then passes on a null item. The same happens to sections when there is no package to supply
    // the section builder.
    case 2:
        if (m_collection == kProperties && zelStrEqual(local, "Property") && !m_property)
            m_property = m_builder.buildProperty(attributes);
        else if (m_collection == kInterfaces && zelStrEqual(local, "Interface") && !m_interface)
            m_interface = m_builder.buildInterface(attributes);
        else if (m_collection == kSections && zelStrEqual(local, "Section") && !m_section &&
                 m_package)
            m_section = m_package->sectionBuilder()->buildSection(attributes, m_package);
        else if (m_collection == kDependencies && zelStrEqual(local, "Dependency") &&
                 !m_dependency)
            m_dependency = m_builder.buildDependency(attributes);
        break;
    case 3:
        // A Source outside an open section has nowhere to go.
        if (m_collection == kSections && m_section && zelStrEqual(local, "Source")) {
            // The section keeps a copy; the parsed source is freed at the end of this block.
            std::unique_ptr<ZELSource> source(m_builder.buildSource(attributes));
            m_section->source() = *source;
        }
        break;
    // Resources join the section while it is still open, so they are in place when it is filtered
    // and accepted. A later one with the same href replaces and deletes the earlier one.
    case 4:
        // Only Resource counts here (not the descriptor-only kinds), whatever
        // element holds it.
        if (m_collection == kSections && m_section && zelStrEqual(local, "Resource"))
            m_section->addResource(m_builder.buildResource(attributes, m_package), true, true,
                                   true);
        break;
    default:
        break;
    }
    // Counts ignored elements too, so that each end event matches its start.
    ++m_depth;
}

void ZELManifestReader::onEndElement(const char*) {
    // An end with nothing open is ignored, which keeps the depth from dropping below zero.
    if (m_depth == 0)
        return;
    // `before` is the depth with the closing element still counted. For Manifest, Sections,
    // Section it is 3 when Section ends, which closes the item, and 2 when Sections ends, which
    // clears the collection.
    uint32_t before = m_depth--;
    if (before == 2)
        m_collection = 0;
    else if (before == 3)
        _closeItem();
}

// Each case clears the member before handing the item on. This lets the next item be built and
// keeps the destructor from deleting one that has already been given away. The filter may answer a
// different item or null, and that answer is passed to the accept method.
void ZELManifestReader::_closeItem() {
    switch (m_collection) {
    case kDependencies: {
        ZELDependency* item = m_dependency;
        m_dependency = nullptr;
        if (m_filter)
            item = m_filter->acceptDependency(item);
        acceptDependency(item);
        break;
    }
    case kInterfaces: {
        ZELInterface* item = m_interface;
        m_interface = nullptr;
        if (m_filter)
            item = m_filter->acceptInterface(item);
        acceptInterface(item);
        break;
    }
    case kProperties: {
        ZELProperty* item = m_property;
        m_property = nullptr;
        if (m_filter)
            item = m_filter->acceptProperty(item);
        acceptProperty(item);
        break;
    }
    case kSections: {
        ZELSection* item = m_section;
        m_section = nullptr;
        if (m_filter)
            item = m_filter->acceptSection(item);
        acceptSection(item);
        break;
    }
    default:
        break;
    }
}

} // namespace ZELToolkit
