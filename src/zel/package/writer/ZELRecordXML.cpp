// Writing the small records of manifests and descriptors, and the objects
// of object definition documents.

#include "zel/package/ZELBookmark.h"
#include "zel/package/ZELDefinedObject.h"
#include "zel/package/ZELPaper.h"
#include "zel/package/ZELSource.h"
#include "zel/package/ZELUnits.h"
#include "zel/package/writer/ZELXMLSerializer.h"

#include <cstdio>

namespace ZELToolkit {

using ZELCore::ZELString;

// Ignores the flags and uses the fixed "zel:" prefix, so the element looks the same in either kind
// of document.
void ZELSource::serializeXML(ZELXMLSerializer& serializer, int) {
    serializer.startElement(ZELString(u"Source"), ZELString(u"zel:"));
    serializer.addAttribute(ZELString(u"provider"), m_provider);
    serializer.addAttribute(ZELString(u"href"), m_href);
    serializer.addAttribute(ZELString(u"objectId"), m_objectId);
    serializer.endElement();
}

void ZELPaper::serializeXML(ZELXMLSerializer& serializer, int flags) {
    // Just descriptors put a prefix on this element; without that flag it is written bare.
    const ZELString prefix = (flags & kZELSerializeDescriptor) ? namespacePrefix(flags) : ZELString();
    serializer.startElement(ZELString(u"Paper"), prefix);
    // Anything other than millimetres is written as inches.
    serializer.addAttribute(ZELString(u"units"), ZELString(m_units == kMillimeters ? u"mm" : u"in"));
    // Seventeen significant digits are enough for a double to be read back with exactly the same
    // value.
    serializer.addAttribute(ZELString(u"width"), ZELFormatDouble("%.17g", m_width));
    serializer.addAttribute(ZELString(u"height"), ZELFormatDouble("%.17g", m_height));
    char color[48];
    // Splits the packed colour into red, green and blue as decimal numbers: 0xFF8000 becomes "255
    // 128 0". Bits above the lowest 24 are dropped.
    std::snprintf(color, sizeof color, "%d %d %d", int((m_color >> 16) & 0xFF),
                  int((m_color >> 8) & 0xFF), int(m_color & 0xFF));
    serializer.addAttribute(ZELString(u"color"), ZELString(color));
    // Four zeros stand for no clipping rectangle, so the attribute is left out.
    if (!ZELAllZero(m_clip, 4))
        serializer.addAttribute(ZELString(u"clip"), ZELFormatDoubles(m_clip, 4));
    serializer.endElement();
}

void ZELUnits::serializeXML(ZELXMLSerializer& serializer, int flags) {
    serializer.startElement(ZELString(u"Units"), namespacePrefix(flags));
    serializer.addAttribute(ZELString(u"type"), m_type);
    serializer.endElement();
}

namespace {

// Walks depth first and closes an element after its children are written, so the nesting in the
// XML mirrors the tree.
void writeBookmarks(ZELXMLSerializer& serializer, const ZELString& prefix,
                    const std::vector<ZELBookmark*>& children) {
    for (ZELBookmark* child : children) {
        serializer.startElement(ZELString(u"Bookmark"), prefix);
        serializer.addAttribute(ZELString(u"name"), child->name());
        serializer.addAttribute(ZELString(u"href"), child->href());
        // Trees read from documents are bounded in depth, so this ends.
        writeBookmarks(serializer, prefix, child->children());
        serializer.endElement();
    }
}

} // namespace

// Writes the root as a bare wrapper without name or href; those are written for its descendants. A
// root without children produces no element at all.
void ZELBookmark::serializeXML(ZELXMLSerializer& serializer, int flags) {
    if (m_children.empty())
        return;
    const ZELString prefix = namespacePrefix(flags);
    serializer.startElement(ZELString(u"Bookmark"), prefix);
    writeBookmarks(serializer, prefix, m_children);
    serializer.endElement();
}

void ZELDefinedObject::addChild(ZELDefinedObject* child) {
    // Null is dropped here because _childIdText follows the stored pointers without checking them.
    if (child)
        m_children.push_back(child);
}

// Children are referred to by id instead of being nested. A child without an id receives one here
// and keeps it, so its own element, if written afterwards, shows the id its parent named. Ids "a"
// and "b" give "a b " with a trailing space; no children give an empty text.
ZELString ZELDefinedObject::_childIdText(ZELXMLSerializer& serializer) const {
    ZELString text;
    for (ZELDefinedObject* child : m_children) {
        if (child->m_id.empty())
            child->m_id = serializer.newIdentifier();
        text += child->m_id;
        text += u" ";
    }
    return text;
}

void ZELDefinedObject::serializeXML(ZELXMLSerializer& serializer, int flags) {
    serializer.startElement(ZELString(u"Object"), namespacePrefix(flags));
    serializer.addAttribute(ZELString(u"id"), m_id);
    serializer.addAttribute(ZELString(u"children"), _childIdText(serializer));
    propertySerializer().serializeXML(serializer, flags);
    serializer.endElement();
}

void ZELDefinedObjectInstance::serializeXML(ZELXMLSerializer& serializer, int flags) {
    serializer.startElement(ZELString(u"Instance"), namespacePrefix(flags));
    // An instance makes its own id if no parent has assigned one yet.
    if (m_id.empty())
        m_id = serializer.newIdentifier();
    serializer.addAttribute(ZELString(u"id"), m_id);
    // An explicitly stored object id wins over the linked definition's identifier. The choice is
    // made on a local copy, so m_object itself does not change.
    ZELString object = m_object;
    if (object.empty() && m_definedObject)
        object = m_definedObject->identifier();
    serializer.addAttribute(ZELString(u"object"), object);
    serializer.addAttribute(ZELString(u"nodes"), m_nodes);
    serializer.addAttribute(ZELString(u"children"), _childIdText(serializer));
    propertySerializer().serializeXML(serializer, flags);
    serializer.endElement();
}

} // namespace ZELToolkit
