#pragma once

#include "zel/package/ZELToolkitExport.h"

#include "zel/package/ZELXMLBuildable.h"
#include "zel/package/ZELXMLSerializable.h"
#include "zelcore/ZELString.h"

namespace ZELToolkit {

// The unit system of an eVolume space.
class ZELTOOLKIT_EXPORT ZELUnits : public ZELXMLBuildable, public ZELXMLSerializable {
public:
    ZELUnits() = default;
    ZELUnits(const ZELUnits& other) = default;
    ZELUnits& operator=(const ZELUnits& other) = default;

    void parseAttributeList(ZELAttributeList attributes) override;
    void serializeXML(ZELXMLSerializer& serializer, int flags) override;

    const ZELCore::ZELString& type() const { return m_type; }

private:
    // Empty until a type is parsed. The text is not checked against known units, so code that
    // reads it must expect other values.
    ZELCore::ZELString m_type;
};

} // namespace ZELToolkit
