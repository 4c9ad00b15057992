#pragma once

#include "zel/package/ZELToolkitExport.h"

#include "zel/package/ZELXMLBuildable.h"
#include "zel/package/ZELXMLSerializable.h"
#include "zelcore/ZELString.h"

namespace ZELToolkit {

// Where a section's content came from.
class ZELTOOLKIT_EXPORT ZELSource : public ZELXMLBuildable, public ZELXMLSerializable {
public:
    ZELSource() = default;
    ZELSource(const ZELSource& other) = default;
    // The manifest reader parses a temporary source and assigns it to the one inside the section,
    // so copying must carry all the fields.
    ZELSource& operator=(const ZELSource& other) = default;

    void parseAttributeList(ZELAttributeList attributes) override;
    void serializeXML(ZELXMLSerializer& serializer, int flags) override;

    const ZELCore::ZELString& href() const { return m_href; }
    const ZELCore::ZELString& provider() const { return m_provider; }
    const ZELCore::ZELString& objectId() const { return m_objectId; }

private:
    ZELCore::ZELString m_href;
    ZELCore::ZELString m_provider;
    ZELCore::ZELString m_objectId;
};

} // namespace ZELToolkit
