#pragma once

#include "zel/package/ZELToolkitExport.h"

#include "zel/package/ZELXMLBuildable.h"
#include "zel/package/ZELXMLSerializable.h"
#include "zelcore/ZELString.h"

namespace ZELToolkit {

// A kind of viewer that can show the package.
class ZELTOOLKIT_EXPORT ZELInterface : public ZELXMLBuildable, public ZELXMLSerializable {
public:
    ZELInterface() = default;
    ZELInterface(const ZELCore::ZELString& name, const ZELCore::ZELString& href,
                 const ZELCore::ZELString& objectId)
        : m_name(name), m_href(href), m_objectId(objectId) {}

    void parseAttributeList(ZELAttributeList attributes) override;
    void serializeXML(ZELXMLSerializer& serializer, int flags) override;

    const ZELCore::ZELString& name() const { return m_name; }
    const ZELCore::ZELString& href() const { return m_href; }
    const ZELCore::ZELString& objectId() const { return m_objectId; }

private:
    ZELCore::ZELString m_name;
    ZELCore::ZELString m_href;
    ZELCore::ZELString m_objectId;
};

// The document interfaces contributed by the two content section kinds.
extern ZELTOOLKIT_EXPORT const char16_t kZELEFolioInterfaceId[];   // "4E27B19C-83A5-4D6F-9C02-B5E1F7A3D860"
extern ZELTOOLKIT_EXPORT const char16_t kZELEVolumeInterfaceId[];  // "9B06E4F3-2C58-4A17-BD39-E0F6A2C8571D"
// The viewer page both interfaces point at.
extern ZELTOOLKIT_EXPORT const char16_t kZELViewerAddress[];

} // namespace ZELToolkit
