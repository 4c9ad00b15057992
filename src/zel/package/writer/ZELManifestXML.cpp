// Writing the manifest document and the package-level objects in it.

#include "zel/package/ZELInterface.h"
#include "zel/package/ZELManifest.h"
#include "zel/package/ZELProperty.h"
#include "zel/package/ZELPropertyContainer.h"
#include "zel/package/ZELSection.h"
#include "zel/package/writer/ZELXMLSerializer.h"
#include "zelcore/ZELException.h"

#include <memory>

namespace ZELToolkit {

using ZELCore::ZELString;

// Writes interfaces, properties and sections in that order. The flags are passed down unchanged,
// so the caller must include kZELSerializeManifest for the properties to get the "zel:" prefix.
void ZELManifest::serializeXML(ZELXMLSerializer& serializer, int flags) {
    const ZELString zel(u"zel:");
    serializer.startElement(ZELString(u"Manifest"), zel);
    // By printf rules this keeps two significant digits and the trailing zero: 6 becomes "6.0",
    // and the namespace below becomes "ZEL-Manifest:6.0".
    const ZELString version = ZELFormatDouble("%#2.2g", m_version);
    ZELString space(u"ZEL-Manifest:");
    space += version;
    serializer.addAttribute(ZELString(u"zel"), space, ZELString(u"xmlns:"));
    serializer.addAttribute(ZELString(u"version"), version);
    serializer.addAttribute(ZELString(u"objectId"), m_objectId);
    // At this point Manifest is already open and has its attributes, so the exception leaves a
    // partial document in the serializer.
    if (m_interfaces.empty())
        ZEL_THROW(ZELCore::ZELDoesNotExistException, u"There must be at least one document interface",
                  "ZELToolkit::ZELManifest::serializeXML");
    serializer.startElement(ZELString(u"Interfaces"), zel);
    for (auto& entry : m_interfaces)
        entry.second->serializeXML(serializer, flags);
    serializer.endElement();
    serializer.startElement(ZELString(u"Properties"), zel);
    // The iterator is owned here and may be null; the Properties element is then still written,
    // but empty.
    std::unique_ptr<PropertyIterator> properties(getPropertyIterator());
    for (; properties && properties->valid(); properties->next())
        properties->value()->serializeXML(serializer, flags);
    serializer.endElement();
    serializer.startElement(ZELString(u"Sections"), zel);
    // Global sections come before the others, all inside the one Sections element.
    for (auto* list : {&m_globalSections, &m_sections})
        for (ZELSection* section : *list)
            section->serializeXML(serializer, flags);
    serializer.endElement();
    serializer.endElement();
}

// Ignores the flags and always uses the "zel:" prefix.
void ZELInterface::serializeXML(ZELXMLSerializer& serializer, int) {
    serializer.startElement(ZELString(u"Interface"), ZELString(u"zel:"));
    serializer.addAttribute(ZELString(u"objectId"), m_objectId);
    serializer.addAttribute(ZELString(u"name"), m_name);
    serializer.addAttribute(ZELString(u"href"), m_href);
    serializer.endElement();
}

void ZELProperty::serializeXML(ZELXMLSerializer& serializer, int flags) {
    // The descriptor flag wins if both flags are set; with neither, the prefix stays empty.
    ZELString prefix;
    if (flags & kZELSerializeDescriptor)
        prefix = namespacePrefix(flags);
    else if (flags & kZELSerializeManifest)
        prefix = u"zel:";
    serializer.startElement(ZELString(u"Property"), prefix);
    serializer.addAttribute(ZELString(u"name"), m_name);
    serializer.addAttribute(ZELString(u"value"), m_value);
    serializer.addAttribute(ZELString(u"category"), m_category);
    serializer.addAttribute(ZELString(u"type"), m_type);
    serializer.addAttribute(ZELString(u"units"), m_units);
    serializer.endElement();
}

// Owned containers are written first, by recursion, so their Properties elements come before this
// one as siblings and are not nested in it.
void ZELPropertyContainer::_Serializer::serializeXML(ZELXMLSerializer& serializer, int flags) {
    ZELPropertyContainer& container = m_container;
    for (ZELPropertyContainer* owned : container.m_owned)
        owned->propertySerializer().serializeXML(serializer, flags);
    // A container without properties is still written if it references others, because the refs
    // attribute carries those links.
    if (container.propertyCount() == 0 && container.m_referenced.empty())
        return;
    const ZELString prefix = (flags & kZELSerializeDescriptor) ? namespacePrefix(flags) : ZELString();
    serializer.startElement(ZELString(u"Properties"), prefix);
    // The new identifier is stored in the container, so later references and later writes use the
    // same one.
    if (container.m_id.empty())
        container.m_id = serializer.newIdentifier();
    serializer.addAttribute(ZELString(u"id"), container.identifier());
    ZELString refs;
    for (ZELPropertyContainer* referenced : container.m_referenced) {
        // A referenced container may not have been written yet. Giving it its identifier now makes
        // its own element carry the same id later.
        if (referenced->identifier().empty())
            referenced->m_id = serializer.newIdentifier();
        refs += referenced->identifier();
        // Each identifier is followed by a space, including the last: "a" and "b" give "a b ".
        refs += u" ";
    }
    serializer.addAttribute(ZELString(u"refs"), refs);
    for (auto& category : container.m_properties)
        for (auto& entry : category.second)
            entry.second->serializeXML(serializer, flags);
    serializer.endElement();
}

} // namespace ZELToolkit
