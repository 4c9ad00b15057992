/*
 * Builds sections and reads their descriptor and object definition documents out of the resources
 * they hold. readDescriptor takes the first descriptor resource, opens its stream and passes it to
 * the XML parser with the given reader. Resources built through the section during that read go
 * through _replacing, which clears their href of an older holder before they are added. The
 * resource being read may itself be such a holder, so m_resourceInUse marks it and m_retired keeps
 * it alive until parsing ends. Object definitions take the same path from resource to stream to
 * parser, but are gathered in a new ZELObjectDefinition.
 */
#include "zel/package/ZELSection.h"

#include <memory>
#include <new>

#include "zel/package/ZELAttributes.h"
#include "zel/package/ZELFontResource.h"
#include "zel/package/ZELGraphicResource.h"
#include "zel/package/ZELObjectDefinition.h"
#include "zel/package/ZELResource.h"
#include "zel/package/reader/ZELSectionDescriptorReader.h"
#include "zel/package/reader/ZELXMLDocumentParser.h"
#include "zelcore/ZELException.h"

namespace ZELToolkit {

using ZELCore::ZELString;

ZELSection* ZELSection::Factory::build(const ZELString& type, const ZELString& name,
                                       const ZELString& title, ZELPackageReader* reader) {
    auto* section = new (std::nothrow) ZELSection(type, name, title, reader);
    // The nothrow form of new answers null when memory runs out, which is turned into the
    // toolkit's own exception here.
    if (!section)
        ZEL_THROW(ZELCore::ZELMemoryException, u"Failed to allocate new section",
                  "ZELToolkit::ZELSection::Factory::build");
    return section;
}

ZELSection* ZELSection::Factory::build(const ZELString& name, const ZELString& title,
                                       ZELPackageReader* reader) {
    // Goes through the virtual four-argument build, so a factory that overrides that one changes
    // both ways of building.
    return build(m_type, name, title, reader);
}

ZELSection::ZELSection(const ZELString& type, const ZELString& name, const ZELString& title,
                       ZELPackageReader* reader)
    : m_type(type), m_name(name), m_title(title), m_packageReader(reader) {}

ZELSection::~ZELSection() {
    // Runs first, while the members and base classes of the section are still intact.
    notifyDeletion();
    for (ZELResource* resource : m_retired)
        delete resource;
}

void ZELSection::parseAttributeList(ZELAttributeList attributes) {
    if (!attributes)
        ZEL_THROW(ZELCore::ZELInvalidArgumentException, u"No attributes provided",
                  "ZELToolkit::ZELSection::parseAttributeList");
    zelForEachFirstAttribute(attributes, kZELPrefixZel, {"name", "type", "title"},
                             [&](size_t which, const char* value) {
                                 // The order must match the names listed above, since `which` is
                                 // the index into that list: "type" is 1 and so lands in m_type.
                                 ZELString* fields[] = {&m_name, &m_type, &m_title};
                                 *fields[which] = value;
                             });
}

void ZELSection::rename(const ZELString& text) {
    // Built in a local string, so `text` may refer to m_name itself. Type "MODEL" and text "a1"
    // give "MODEL_a1".
    ZELString name(m_type);
    name += u"_";
    name += text;
    m_name = name;
}

ZELInterface* ZELSection::buildInterface() {
    return nullptr;
}

void ZELSection::setPlotOrder(double plotOrder) {
    m_plotOrder = plotOrder;
}

void ZELSection::_parseDocument(ZELCore::ZELInputStream& stream, ZELXMLCallback& reader) {
    zelParseXMLDocument(stream, reader, true, "ZELToolkit::ZELSection::_parseDocument");
}

void ZELSection::_readDescriptorResource(ZELResource* resource,
                                         ZELSectionDescriptorReader& reader) {
    std::unique_ptr<ZELCore::ZELInputStream> stream(resource->getInputStream(false));
    if (!stream)
        ZEL_THROW(ZELCore::ZELDoesNotExistException, u"The descriptor cannot be read",
                  "ZELToolkit::ZELSection::readDescriptor");
    _parseDocument(*stream, reader);
}

ZELResource* ZELSection::readDescriptor(ZELSectionDescriptorReader* reader) {
    if (!reader)
        ZEL_THROW(ZELCore::ZELInvalidArgumentException,
                  u"A section descriptor reader interface must be provided",
                  "ZELToolkit::ZELSection::readDescriptor");
    std::unique_ptr<ResourceIterator> found(getResourcesByRole(ZELRole::kDescriptor));
    if (!found || !found->valid())
        ZEL_THROW(ZELCore::ZELDoesNotExistException, u"This section does not have a descriptor",
                  "ZELToolkit::ZELSection::readDescriptor");
    ZELResource* descriptor = found->get();
    // Copied before parsing, because the descriptor resource may be deleted by the time the href
    // is needed again.
    const ZELString href = descriptor->href();
    m_resourceInUse = descriptor;
    try {
        _readDescriptorResource(descriptor, *reader);
    } catch (...) {
        // Without this reset, a later replacement of the resource would be retired instead of
        // deleted. Resources already retired stay in m_retired for the next successful read or the
        // destructor.
        m_resourceInUse = nullptr;
        throw;
    }
    m_resourceInUse = nullptr;
    // A descriptor that listed its own href has replaced the resource it
    // was read from; that one is released only now that reading is over.
    for (ZELResource* resource : m_retired)
        delete resource;
    // Must be noted before the list is cleared. If something was retired, `descriptor` may point
    // to a deleted object, so the answer is looked up by the saved href instead.
    bool replaced = !m_retired.empty();
    m_retired.clear();
    return replaced ? getResourceByHref(href) : descriptor;
}

void ZELSection::_parseObjectDefinitionDocument(ZELCore::ZELInputStream& stream,
                                                ZELObjectDefinitionReader& reader) {
    zelParseXMLDocument(stream, reader, true, "ZELToolkit::ZELSection::_parseDocument");
}

void ZELSection::_readObjectDefinitions(ZELObjectDefinitionReader& reader, ZELResource* resource) {
    std::vector<ZELResource*> sources;
    if (resource) {
        sources.push_back(resource);
    } else {
        // Plain object definitions come before markup ones, and all feed the same reader in that
        // order.
        for (const char16_t* role : {ZELRole::kObjectDefinition, ZELRole::kMarkupObjectDefinition}) {
            std::unique_ptr<ResourceIterator> it(getResourcesByRole(role));
            for (; it && it->valid(); it->next())
                sources.push_back(it->get());
        }
    }
    for (ZELResource* source : sources) {
        std::unique_ptr<ZELCore::ZELInputStream> stream(source->getInputStream(false));
        // A resource without a stream is skipped, whereas a descriptor without one raises an
        // exception.
        if (stream)
            _parseObjectDefinitionDocument(*stream, reader);
    }
}

ZELObjectDefinition* ZELSection::getObjectDefinition(ZELObjectDefinitionReader* filter,
                                                     ZELResource* resource) {
    // Held by a unique_ptr so that an exception while parsing frees it; release() passes it to the
    // caller on success.
    std::unique_ptr<ZELObjectDefinition> definition(new (std::nothrow)
                                                        ZELObjectDefinition(m_packageReader));
    if (!definition)
        ZEL_THROW(ZELCore::ZELMemoryException, u"Failed to allocate instance tree",
                  "ZELToolkit::ZELSection::getObjectDefinition");
    definition->setFilter(filter);
    _readObjectDefinitions(*definition, resource);
    return definition.release();
}

ZELObjectDefinition* ZELSection::getObjectDefinition() {
    return getObjectDefinition(nullptr, nullptr);
}

// Removes the resource held under the href of `built` but does not add `built`. If "d.xml" is
// being read and lists "d.xml", the held resource is taken out and retired, and readDescriptor
// deletes it after parsing. For another href the held resource is removed at once, and deleted if
// owned here.
template <typename T>
T* ZELSection::_replacing(T* built) {
    // Without an href there is nothing to collide with; addResource generates one later.
    if (!built || built->href().empty())
        return built;
    ZELResource* held = getResourceByHref(built->href());
    // The second test keeps a resource that is already held from being removed, and perhaps
    // deleted, in favour of itself.
    if (!held || held == built)
        return built;
    if (held == m_resourceInUse) {
        // Still being read: take it out now, delete it when reading ends.
        if (removeResource(held, false))
            m_retired.push_back(held);
    } else {
        removeResource(held, true);
    }
    return built;
}

void ZELSection::_adoptResource(ZELResource* resource) {
    if (!resource)
        return;
    // _replacing has to run before addResource, whose own replacement would delete the held
    // resource even while its stream is being read. For a resource that came from one of the build
    // methods below, the href is already free and _replacing changes nothing.
    addResource(_replacing(resource), true, true, true);
}

ZELResource* ZELSection::buildResource(ZELAttributeList attributes, ZELPackageReader* reader) {
    // The new resource is not held by the section yet, so until it is added its href finds neither
    // the old resource nor the new one.
    return _replacing(ZELXMLElementBuilder::buildResource(attributes, reader));
}

ZELFontResource* ZELSection::buildFontResource(ZELAttributeList attributes,
                                               ZELPackageReader* reader) {
    return _replacing(ZELXMLElementBuilder::buildFontResource(attributes, reader));
}

ZELImageResource* ZELSection::buildImageResource(ZELAttributeList attributes,
                                                 ZELPackageReader* reader) {
    return _replacing(ZELXMLElementBuilder::buildImageResource(attributes, reader));
}

ZELGraphicResource* ZELSection::buildGraphicResource(ZELAttributeList attributes,
                                                     ZELPackageReader* reader) {
    return _replacing(ZELXMLElementBuilder::buildGraphicResource(attributes, reader));
}

} // namespace ZELToolkit
