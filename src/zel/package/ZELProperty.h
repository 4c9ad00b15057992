#pragma once

#include "zel/package/ZELToolkitExport.h"

#include "zel/package/ZELXMLBuildable.h"
#include "zel/package/ZELXMLSerializable.h"
#include "zelcore/ZELOwnership.h"
#include "zelcore/ZELString.h"

namespace ZELToolkit {

// One named text value with a category, a type and units. Category and
// name are its key in a property container.
class ZELTOOLKIT_EXPORT ZELProperty : public ZELXMLBuildable, public ZELXMLSerializable, public ZELCore::ZELOwnable {
public:
    ZELProperty() = default;
    ZELProperty(const ZELCore::ZELString& name, const ZELCore::ZELString& value,
                const ZELCore::ZELString& category, const ZELCore::ZELString& type,
                const ZELCore::ZELString& units);
    ZELProperty(const ZELProperty& other);
    // Assigning would change the key of a property that a container may already hold.
    ZELProperty& operator=(const ZELProperty&) = delete;
    ~ZELProperty() override;

    // Can change category and name, so call it before the property is added to a container.
    void parseAttributeList(ZELAttributeList attributes) override;
    void serializeXML(ZELXMLSerializer& serializer, int flags) override;

    const ZELCore::ZELString& name() const { return m_name; }
    const ZELCore::ZELString& value() const { return m_value; }
    const ZELCore::ZELString& category() const { return m_category; }
    const ZELCore::ZELString& type() const { return m_type; }
    const ZELCore::ZELString& units() const { return m_units; }
    // The value is not part of the key, so it may change while a container holds the property.
    void setValue(const ZELCore::ZELString& value) { m_value = value; }

private:
    ZELCore::ZELString m_name;
    ZELCore::ZELString m_value;
    ZELCore::ZELString m_category;
    ZELCore::ZELString m_type;
    ZELCore::ZELString m_units;
};

} // namespace ZELToolkit
