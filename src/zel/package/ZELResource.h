#pragma once

#include "zel/package/ZELToolkitExport.h"

#include <cstdint>

#include "zel/package/ZELPropertyContainer.h"
#include "zel/package/ZELXMLBuildable.h"
#include "zel/package/ZELXMLSerializable.h"
#include "zelcore/ZELInputStream.h"
#include "zelcore/ZELOwnership.h"
#include "zelcore/ZELString.h"

namespace ZELToolkit {

class ZELEntryNames;
class ZELPackageReader;

// One part of a section: an archive entry with a role, a MIME type and
// properties of its own. A resource read from a package streams its bytes
// from the package reader, which must outlive it.
class ZELTOOLKIT_EXPORT ZELResource : public ZELXMLBuildable,
                    public ZELXMLSerializable,
                    public ZELPropertyContainer,
                    public ZELCore::ZELOwnable {
public:
    explicit ZELResource(ZELPackageReader* reader);
    ZELResource(const ZELCore::ZELString& title, const ZELCore::ZELString& role,
                const ZELCore::ZELString& mimeType, const ZELCore::ZELString& href);
    ~ZELResource() override;

    void parseAttributeList(ZELAttributeList attributes) override;
    // A new stream over the entry's bytes (the caller deletes it), or null
    // for a resource that was not read from a package.
    virtual ZELCore::ZELInputStream* getInputStream(bool cache = false);

    void setParentResource(ZELResource* parent);

    // Chooses the archive entry of the resource in a package being written:
    // the path prefix, a backslash, the objectId (`newId` when it has none) and the
    // MIME type's extension. With `names`, an objectId that is no single path
    // component, or an entry name that is taken or too long, gives way to
    // `newId` for the entry name; the objectId itself stays.
    void prepareForWriting(const ZELCore::ZELString& pathPrefix, const ZELCore::ZELString& newId,
                           ZELEntryNames* names = nullptr);
    // The manifest "Resource" element or, in descriptor mode, the
    // descriptor's element; a descriptor resource writes nothing there.
    void serializeXML(ZELXMLSerializer& serializer, int flags) override;

    int32_t size() const { return m_size; }
    const ZELCore::ZELString& title() const { return m_title; }
    const ZELCore::ZELString& role() const { return m_role; }
    const ZELCore::ZELString& mimeType() const { return m_mimeType; }
    const ZELCore::ZELString& href() const { return m_href; }
    const ZELCore::ZELString& archivePath() const { return m_archivePath; }
    const ZELCore::ZELString& objectId() const { return m_objectId; }
    const ZELCore::ZELString& parentObjectId() const { return m_parentObjectId; }
    ZELPackageReader* packageReader() const { return m_packageReader; }

    // Used by a container that gives the resource a generated href.
    void setHref(const ZELCore::ZELString& href) { m_href = href; }

protected:
    // The attributes every resource element has, and its properties.
    void _writeResourceAttributes(ZELXMLSerializer& serializer, int flags);
    void _writeResourceProperties(ZELXMLSerializer& serializer, int flags);
    // Reads the attributes every resource element has.
    void _parseResourceAttributes(ZELAttributeList attributes);

    int32_t m_size = 0;
    ZELCore::ZELString m_title;
    ZELCore::ZELString m_role;
    ZELCore::ZELString m_mimeType;
    ZELCore::ZELString m_href;
    ZELCore::ZELString m_archivePath;
    ZELCore::ZELString m_objectId;
    ZELCore::ZELString m_parentObjectId;
    ZELPackageReader* m_packageReader = nullptr;
};

// The role names resources are compared with.
namespace ZELRole {
extern ZELTOOLKIT_EXPORT const char16_t kDescriptor[];
extern ZELTOOLKIT_EXPORT const char16_t kThumbnail[];
extern ZELTOOLKIT_EXPORT const char16_t kObjectDefinition[];
extern ZELTOOLKIT_EXPORT const char16_t kMarkupObjectDefinition[];
} // namespace ZELRole

} // namespace ZELToolkit
