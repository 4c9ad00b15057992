// Writing resources: their manifest and descriptor elements, the lists of
// them, and the entry each is stored under.

#include "zel/package/ZELFontResource.h"
#include "zel/package/ZELGraphicResource.h"
#include "zel/package/ZELResource.h"
#include "zel/package/ZELResourceContainer.h"
#include "zel/package/writer/ZELEntryNames.h"
#include "zel/package/writer/ZELXMLSerializer.h"
#include "zelcore/ZELException.h"
#include "zelcore/ZELMIME.h"

#include <memory>

namespace ZELToolkit {

using ZELCore::ZELString;

namespace {

// Prefix "S_1", id "ab" and extension "png" give "S_1\ab.png". A null extension leaves out the dot
// too, giving "S_1\ab".
ZELString entryName(const ZELString& prefix, const ZELString& id, const char16_t* extension) {
    ZELString name = prefix;
    name += u"\\";
    name += id;
    if (extension) {
        name += u".";
        name += extension;
    }
    return name;
}

// Resources in these two roles are written without their properties; see _writeResourceProperties.
bool isObjectDefinitionRole(const ZELString& role) {
    return role == ZELRole::kObjectDefinition || role == ZELRole::kMarkupObjectDefinition;
}

} // namespace

// Settles the id and the archive entry of a resource. The container calls it during the manifest
// pass, before the resource's own element is written, and the path stored here is what the
// manifest, the descriptor and the copying of the data then use. newId serves both as a missing
// objectId and as a substitute entry name.
void ZELResource::prepareForWriting(const ZELString& pathPrefix, const ZELString& newId,
                                    ZELEntryNames* names) {
    // An objectId that is already present is kept, because other elements may refer to it.
    if (m_objectId.empty())
        m_objectId = newId;
    const char16_t* extension = ZELCore::ZELMIME::extension(m_mimeType);
    ZELString name = entryName(pathPrefix, m_objectId, extension);
    // Without a set of names the first choice is taken unchecked. Otherwise the id is tested
    // before reserve() is called, so an unsuitable id does not occupy a name.
    if (names && !(ZELEntryNames::isComponent(m_objectId) && names->reserve(name))) {
        // The objectId cannot name the entry: it would leave the section's
        // folder, collide with another entry, or be too long to look up.
        name = entryName(pathPrefix, newId, extension);
        // Just the entry name falls back to newId; m_objectId keeps its value, so the two may
        // differ from here on. If this name is refused as well, the write is abandoned instead of
        // reusing an entry.
        if (!names->reserve(name))
            ZEL_THROW(ZELCore::ZELUnexpectedException, u"No free archive entry name for a resource",
                      "ZELToolkit::ZELResource::prepareForWriting");
    }
    m_archivePath = name;
}

// Adds attributes to whatever element is currently open, so that derived kinds can use it for
// elements with names of their own.
void ZELResource::_writeResourceAttributes(ZELXMLSerializer& serializer, int) {
    serializer.addAttribute(ZELString(u"role"), m_role);
    serializer.addAttribute(ZELString(u"mime"), m_mimeType);
    // Uses the same choice as the manifest branch of serializeXML, so both documents point to the
    // same entry.
    serializer.addAttribute(ZELString(u"href"), m_archivePath.empty() ? m_href : m_archivePath);
    serializer.addAttribute(ZELString(u"title"), m_title);
    // A size of zero is left out rather than stated.
    if (m_size != 0)
        serializer.addAttribute(ZELString(u"size"), ZELFormatInt(m_size));
    serializer.addAttribute(ZELString(u"objectId"), m_objectId);
    serializer.addAttribute(ZELString(u"parentObjectId"), m_parentObjectId);
}

// Kept apart from the attributes because an XML start tag must be complete before content follows.
// Derived kinds add their own attributes between the two steps.
void ZELResource::_writeResourceProperties(ZELXMLSerializer& serializer, int flags) {
    if (!isObjectDefinitionRole(m_role))
        propertySerializer().serializeXML(serializer, flags);
}

void ZELResource::serializeXML(ZELXMLSerializer& serializer, int flags) {
    // The manifest gets a short element with role, type and location; the remaining details are
    // left to the descriptor. This branch comes first, so it wins if both flags are set.
    if (flags & kZELSerializeManifest) {
        serializer.startElement(ZELString(u"Resource"), ZELString(u"zel:"));
        serializer.addAttribute(ZELString(u"role"), m_role);
        serializer.addAttribute(ZELString(u"mime"), m_mimeType);
        serializer.addAttribute(ZELString(u"href"), m_archivePath.empty() ? m_href : m_archivePath);
        serializer.endElement();
        return;
    }
    // A descriptor does not list itself, and a call with neither flag writes nothing.
    if (!(flags & kZELSerializeDescriptor) || m_role == ZELRole::kDescriptor)
        return;
    // A derived kind has started its own element and writes the rest.
    const bool started = (flags & kZELSerializeElementStarted) != 0;
    if (!started)
        serializer.startElement(ZELString(u"Resource"), namespacePrefix(flags));
    _writeResourceAttributes(serializer, flags);
    // When a derived kind started the element, the function stops after the attributes and leaves
    // the properties and the end tag to that kind.
    if (!started) {
        _writeResourceProperties(serializer, flags);
        serializer.endElement();
    }
}

// Shared by graphic and image resources. It must run while the start tag is still open, before the
// properties are written.
void ZELGraphicResource::_writeGraphicAttributes(ZELXMLSerializer& serializer) {
    serializer.addAttribute(ZELString(u"author"), m_author);
    serializer.addAttribute(ZELString(u"description"), m_description);
    serializer.addAttribute(ZELString(u"creationTime"), m_creationTime);
    serializer.addAttribute(ZELString(u"modificationTime"), m_modificationTime);
    // kNone writes no orientation attribute.
    switch (m_orientation) {
    case kInSync: serializer.addAttribute(ZELString(u"orientation"), ZELString(u"alwaysInSync")); break;
    case kDifferent: serializer.addAttribute(ZELString(u"orientation"), ZELString(u"alwaysDifferent")); break;
    case kDecoupled: serializer.addAttribute(ZELString(u"orientation"), ZELString(u"decoupled")); break;
    case kNone: break;
    }
    // Written just for hidden graphics, so a missing attribute means shown.
    if (!m_show)
        serializer.addAttribute(ZELString(u"show"), ZELString(u"false"));
    if (m_zOrder != 0)
        serializer.addAttribute(ZELString(u"zOrder"), ZELFormatInt(m_zOrder));
    // Four zeros count as not set, both for the clip here and for the extents below.
    if (!ZELAllZero(m_clip, 4))
        serializer.addAttribute(ZELString(u"clip"), ZELFormatDoubles(m_clip, 4));
    if (!ZELAllZero(m_extents, 4))
        serializer.addAttribute(ZELString(u"extents"), ZELFormatDoubles(m_extents, 4));
    // The transform has no such test: its 16 numbers are written even if they are all zero.
    serializer.addAttribute(ZELString(u"transform"), ZELFormatDoubles(m_transform, 16));
    if (m_effectiveResolution != 0)
        serializer.addAttribute(ZELString(u"effectiveResolution"), ZELFormatInt(m_effectiveResolution));
}

void ZELGraphicResource::serializeXML(ZELXMLSerializer& serializer, int flags) {
    // The base class handles manifest entries, descriptor resources and calls without the
    // descriptor flag. The specialised element below is left for real descriptor output.
    if (!(flags & kZELSerializeDescriptor) || (flags & kZELSerializeManifest) ||
        m_role == ZELRole::kDescriptor) {
        ZELResource::serializeXML(serializer, flags);
        return;
    }
    serializer.startElement(ZELString(u"GraphicResource"), namespacePrefix(flags));
    // The extra flag makes the base class add its attributes to the element just opened instead of
    // starting a second one. The properties are then written with the original flags.
    ZELResource::serializeXML(serializer, flags | kZELSerializeElementStarted);
    _writeGraphicAttributes(serializer);
    _writeResourceProperties(serializer, flags);
    serializer.endElement();
}

// Follows the same sequence as ZELGraphicResource and puts the image attributes after the graphic
// ones, still ahead of the properties.
void ZELImageResource::serializeXML(ZELXMLSerializer& serializer, int flags) {
    if (!(flags & kZELSerializeDescriptor) || (flags & kZELSerializeManifest) ||
        m_role == ZELRole::kDescriptor) {
        ZELResource::serializeXML(serializer, flags);
        return;
    }
    serializer.startElement(ZELString(u"ImageResource"), namespacePrefix(flags));
    ZELResource::serializeXML(serializer, flags | kZELSerializeElementStarted);
    _writeGraphicAttributes(serializer);
    // The two switches are written when true, so a missing attribute means false.
    if (m_scanned)
        serializer.addAttribute(ZELString(u"scanned"), ZELString(u"true"));
    if (m_invertColors)
        serializer.addAttribute(ZELString(u"invertColors"), ZELString(u"true"));
    // Negative resolutions are left out along with zero, whereas the colour depth below is left
    // out just for zero.
    if (m_scannedResolution > 0)
        serializer.addAttribute(ZELString(u"scannedResolution"), ZELFormatInt(m_scannedResolution));
    if (m_colorDepth != 0)
        serializer.addAttribute(ZELString(u"colorDepth"), ZELFormatInt(m_colorDepth));
    if (!ZELAllZero(m_originalExtents, 4))
        serializer.addAttribute(ZELString(u"originalExtents"), ZELFormatDoubles(m_originalExtents, 4));
    _writeResourceProperties(serializer, flags);
    serializer.endElement();
}

void ZELFontResource::serializeXML(ZELXMLSerializer& serializer, int flags) {
    if (!(flags & kZELSerializeDescriptor) || (flags & kZELSerializeManifest) ||
        m_role == ZELRole::kDescriptor) {
        ZELResource::serializeXML(serializer, flags);
        return;
    }
    serializer.startElement(ZELString(u"FontResource"), namespacePrefix(flags));
    ZELResource::serializeXML(serializer, flags | kZELSerializeElementStarted);
    // Written even when zero, unlike the optional numbers of the image resource.
    serializer.addAttribute(ZELString(u"request"), ZELFormatInt(m_request));
    // A privilege that matches none of the three named values is written as "noEmbedding", the
    // most restrictive text.
    const char16_t* privilege = m_privilege == kPreviewPrint ? u"previewPrint"
                                : m_privilege == kEditable   ? u"editable"
                                : m_privilege == kInstallable ? u"installable"
                                                              : u"noEmbedding";
    serializer.addAttribute(ZELString(u"privilege"), ZELString(privilege));
    // In the same way, a code that is neither Unicode nor symbol is written as "glyphIdx".
    const char16_t* code = m_characterCode == kUnicode  ? u"unicode"
                           : m_characterCode == kSymbol ? u"symbol"
                                                        : u"glyphIdx";
    serializer.addAttribute(ZELString(u"characterCode"), ZELString(code));
    serializer.addAttribute(ZELString(u"logfontName"), m_logfontName);
    serializer.addAttribute(ZELString(u"canonicalName"), m_canonicalName);
    _writeResourceProperties(serializer, flags);
    serializer.endElement();
}

// Serves two passes over the same resources. The manifest pass assigns ids, entry names and
// parents while it writes the table of contents; the descriptor pass reads them. Running the
// descriptor pass first would write hrefs and parent ids that the manifest pass then changes.
void ZELResourceContainer::_Serializer::serializeXML(ZELXMLSerializer& serializer, int flags) {
    ZELResourceContainer& container = m_container;
    if (flags & kZELSerializeManifest) {
        serializer.startElement(ZELString(u"Toc"), ZELString(u"zel:"));
        for (auto& entry : container.m_byRole) {
            ZELResource* resource = entry.second;
            // A descriptor keeps the href it was created with, which is already the name of its
            // entry, so it gets no new path.
            if (entry.first != ZELRole::kDescriptor) {
                resource->prepareForWriting(container.m_pathPrefix, serializer.newIdentifier(),
                                            serializer.entryNames());
                // Links the children after prepareForWriting, when the parent is certain to have
                // had its objectId filled in if it was empty.
                auto children = container.m_children.equal_range(resource);
                for (auto it = children.first; it != children.second; ++it)
                    it->second->setParentResource(resource);
            }
            resource->serializeXML(serializer, flags);
        }
        serializer.endElement();
        return;
    }
    if (!(flags & kZELSerializeDescriptor))
        return;
    const size_t count = container.m_byRole.size();
    // A section with no resources, or with its descriptor alone, gets no Resources element. A
    // descriptor plus one image makes a count of 2, and the list is written.
    if (count == 0 || (count == 1 && container.m_byRole.begin()->first == ZELRole::kDescriptor))
        return;
    serializer.startElement(ZELString(u"Resources"), namespacePrefix(flags));
    // Descriptors need no test here, because ZELResource::serializeXML returns without output for
    // them in this pass.
    for (auto& entry : container.m_byRole)
        entry.second->serializeXML(serializer, flags);
    serializer.endElement();
}

} // namespace ZELToolkit
