// Writing sections: their manifest element and their descriptor documents.

#include "zel/package/ZELBookmark.h"
#include "zel/package/ZELEFolioSection.h"
#include "zel/package/ZELEVolumeSection.h"
#include "zel/package/ZELGlobalSection.h"
#include "zel/package/ZELPaper.h"
#include "zel/package/ZELSection.h"
#include "zel/package/ZELUnits.h"
#include "zel/package/writer/ZELXMLSerializer.h"

#include <cstdio>

namespace ZELToolkit {

using ZELCore::ZELString;

namespace {

// Both kind bits together. The code below clears this mask before it sets one of the two, so the
// flags handed to nested objects name a single kind even if the caller passed both.
constexpr int kKindFlags = kZELSerializeEFolio | kZELSerializeEVolume;

// Three decimal numbers from the low 24 bits, highest byte first: 0xFF8000 gives "255 128 0". The
// bits above them are ignored.
ZELString colorText(uint32_t color) {
    char text[48];
    std::snprintf(text, sizeof text, "%d %d %d", int((color >> 16) & 0xFF), int((color >> 8) & 0xFF),
                  int(color & 0xFF));
    return ZELString(text);
}

// The namespace declaration and version of a descriptor's root element.
void writeRootVersion(ZELXMLSerializer& serializer, const char16_t* namespaceName,
                      const ZELString& namespaceValue, double version) {
    // The # flag keeps the trailing zero that %g would drop, so 1.0 gives "1.0" and not "1". The
    // same text ends the namespace value and fills the version attribute, so the two cannot
    // disagree: 1.2 with "ZEL-eFolio:" gives xmlns:eFolio="ZEL-eFolio:1.2" and version="1.2".
    const ZELString text = ZELFormatDouble("%#0.2g", version);
    ZELString value = namespaceValue;
    value += text;
    serializer.addAttribute(ZELString(namespaceName), value, ZELString(u"xmlns:"));
    serializer.addAttribute(ZELString(u"version"), text);
}

} // namespace

// The manifest flag wins when both flags are set, and with neither flag nothing is written. The
// manifest branch writes a complete element, while the descriptor branch writes content without an
// element around it, because the derived classes have already opened the root.
void ZELSection::serializeXML(ZELXMLSerializer& serializer, int flags) {
    if (flags & kZELSerializeManifest) {
        setPathPrefix(m_name);
        serializer.startElement(ZELString(u"Section"), ZELString(u"zel:"));
        serializer.addAttribute(ZELString(u"type"), m_type);
        serializer.addAttribute(ZELString(u"name"), m_name);
        serializer.addAttribute(ZELString(u"title"), m_title);
        m_source.serializeXML(serializer, flags);
        resourceSerializer().serializeXML(serializer, flags);
        serializer.endElement();
        return;
    }
    if (flags & kZELSerializeDescriptor) {
        propertySerializer().serializeXML(serializer, flags);
        resourceSerializer().serializeXML(serializer, flags);
    }
}

// Handles just the pure descriptor case; a manifest request, alone or combined, goes to the base
// class, which writes the same Section element for any kind.
void ZELEFolioSection::serializeXML(ZELXMLSerializer& serializer, int flags) {
    if (!(flags & kZELSerializeDescriptor) || (flags & kZELSerializeManifest)) {
        ZELSection::serializeXML(serializer, flags);
        return;
    }
    // The descriptor bit survives this masking, which is what makes the base call further down
    // take its descriptor branch.
    const int inner = (flags & ~kKindFlags) | kZELSerializeEFolio;
    // The root's attributes have to be written before the paper, properties and resources, since
    // the first child element closes the start tag.
    serializer.startElement(ZELString(u"Page"), ZELString(u"eFolio:"));
    writeRootVersion(serializer, u"eFolio", ZELString(u"ZEL-eFolio:"), m_version);
    serializer.addAttribute(ZELString(u"objectId"), m_objectId);
    serializer.addAttribute(ZELString(u"name"), m_title);
    // Seventeen significant digits are enough to read back the same double; 0.1 is written as
    // 0.10000000000000001.
    serializer.addAttribute(ZELString(u"plotOrder"), ZELFormatDouble("%.17g", m_plotOrder));
    // White counts as the default and is left out, so a missing color attribute stands for
    // 0xFFFFFF.
    if (m_color != 0xFFFFFF)
        serializer.addAttribute(ZELString(u"color"), colorText(m_color));
    if (m_paper)
        m_paper->serializeXML(serializer, inner);
    ZELSection::serializeXML(serializer, inner);
    serializer.endElement();
}

// Follows the same steps as the eFolio section, with units in the place of the paper and without
// an objectId or color attribute.
void ZELEVolumeSection::serializeXML(ZELXMLSerializer& serializer, int flags) {
    if (!(flags & kZELSerializeDescriptor) || (flags & kZELSerializeManifest)) {
        ZELSection::serializeXML(serializer, flags);
        return;
    }
    const int inner = (flags & ~kKindFlags) | kZELSerializeEVolume;
    serializer.startElement(ZELString(u"Space"), ZELString(u"eVolume:"));
    writeRootVersion(serializer, u"eVolume", ZELString(u"ZEL-eVolume:"), m_version);
    serializer.addAttribute(ZELString(u"name"), m_title);
    serializer.addAttribute(ZELString(u"plotOrder"), ZELFormatDouble("%.17g", m_plotOrder));
    if (m_units)
        m_units->serializeXML(serializer, inner);
    ZELSection::serializeXML(serializer, inner);
    serializer.endElement();
}

// Opens no element in descriptor mode: the properties, resources and bookmark tree land in
// whatever element is open, which is the Global root when the call comes from _serializeGlobal.
void ZELGlobalSection::serializeXML(ZELXMLSerializer& serializer, int flags) {
    if (!(flags & kZELSerializeDescriptor) || (flags & kZELSerializeManifest)) {
        ZELSection::serializeXML(serializer, flags);
        return;
    }
    const int inner = flags | kZELSerializeGlobal;
    ZELSection::serializeXML(serializer, inner);
    if (m_rootBookmark)
        m_rootBookmark->serializeXML(serializer, inner);
}

// Shared body of the two global section kinds. kindFlag and namespaceName must describe the same
// kind, because the element prefix is derived from the flags and the namespace declaration from
// the name.
void ZELGlobalSection::_serializeGlobal(ZELXMLSerializer& serializer, int flags, int kindFlag,
                                        const char16_t* namespaceName) {
    if (!(flags & kZELSerializeDescriptor) || (flags & kZELSerializeManifest)) {
        ZELSection::serializeXML(serializer, flags);
        return;
    }
    const int inner = (flags & ~kKindFlags) | kindFlag;
    serializer.startElement(ZELString(u"Global"), namespacePrefix(inner));
    ZELString value(u"ZEL-");
    value += namespaceName;
    value += u":";
    writeRootVersion(serializer, namespaceName, value, m_version);
    serializer.addAttribute(ZELString(u"objectId"), m_objectId);
    // Here the name attribute carries the section's name, not its title.
    serializer.addAttribute(ZELString(u"name"), m_name);
    // The qualified name switches off virtual dispatch. A plain serializeXML call would reach the
    // derived override, which calls this method again without end.
    ZELGlobalSection::serializeXML(serializer, inner);
    serializer.endElement();
}

void ZELEFolioGlobalSection::serializeXML(ZELXMLSerializer& serializer, int flags) {
    _serializeGlobal(serializer, flags, kZELSerializeEFolio, u"eFolio");
}

void ZELEVolumeGlobalSection::serializeXML(ZELXMLSerializer& serializer, int flags) {
    _serializeGlobal(serializer, flags, kZELSerializeEVolume, u"eVolume");
}

} // namespace ZELToolkit
