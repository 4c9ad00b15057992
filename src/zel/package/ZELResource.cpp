/*
 * Describes an archive entry by its attributes and opens its bytes through the package reader it
 * was constructed with; a resource built from title, role, MIME type and href has no reader and
 * hence no stream. ZELResourceContainer indexes resources by href, role, MIME type and objectId,
 * so parsing should be finished before a resource is added there.
 */
#include "zel/package/ZELResource.h"

#include "zel/package/ZELAttributes.h"
#include "zel/package/reader/ZELPackageReader.h"
#include "zelcore/ZELException.h"

namespace ZELToolkit {

using ZELCore::ZELString;

namespace ZELRole {
const char16_t kDescriptor[] = u"descriptor";
const char16_t kThumbnail[] = u"thumbnail";
const char16_t kObjectDefinition[] = u"object definition";
const char16_t kMarkupObjectDefinition[] = u"markup object definition";
} // namespace ZELRole

ZELResource::ZELResource(ZELPackageReader* reader) : m_packageReader(reader) {}

ZELResource::ZELResource(const ZELString& title, const ZELString& role, const ZELString& mimeType,
                         const ZELString& href)
    : m_title(title), m_role(role), m_mimeType(mimeType), m_href(href) {}

ZELResource::~ZELResource() {
    // Has to happen here, while the object is still a ZELResource:
    // ZELResourceContainer::ownableDeleted casts to that type and reads href.
    notifyDeletion();
}

void ZELResource::parseAttributeList(ZELAttributeList attributes) {
    if (!attributes)
        ZEL_THROW(ZELCore::ZELInvalidArgumentException, u"No attributes provided",
                  "ZELToolkit::ZELResource::parseAttributeList");
    _parseResourceAttributes(attributes);
}

void ZELResource::_parseResourceAttributes(ZELAttributeList attributes) {
    zelForEachFirstAttribute(
        attributes, kZELPrefixAll,
        {"role", "href", "mime", "title", "size", "objectId", "parentObjectId"},
        [&](size_t which, const char* value) {
            // The cases are positions in the name list above, from "role" at 0 to "parentObjectId"
            // at 6, so both must change together.
            switch (which) {
            case 0: m_role = value; break;
            case 1: m_href = value; break;
            case 2: m_mimeType = value; break;
            case 3: m_title = value; break;
            case 4: m_size = zelParseInt(value); break;
            case 5: m_objectId = value; break;
            case 6: m_parentObjectId = value; break;
            }
        });
}

ZELCore::ZELInputStream* ZELResource::getInputStream(bool cache) {
    if (!m_packageReader)
        return nullptr;
    return m_packageReader->extract(m_href, cache);
}

// Stores the parent's identifier, not a pointer, so a later change of the parent's objectId is not
// followed. Null clears the link.
void ZELResource::setParentResource(ZELResource* parent) {
    m_parentObjectId = parent ? parent->objectId() : ZELString();
}

} // namespace ZELToolkit
