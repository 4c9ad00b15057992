/*
 * Implements a text record that reports its deletion to its owner and can be duplicated without
 * taking that owner along.
 */
#include "zel/package/ZELProperty.h"

#include "zel/package/ZELAttributes.h"

namespace ZELToolkit {

using ZELCore::ZELString;

ZELProperty::ZELProperty(const ZELString& name, const ZELString& value, const ZELString& category,
                         const ZELString& type, const ZELString& units)
    : m_name(name), m_value(value), m_category(category), m_type(type), m_units(units) {}

// ZELOwnable is default constructed, not copied, so the copy starts without the source's owner and
// addProperty can own it separately.
ZELProperty::ZELProperty(const ZELProperty& other)
    : ZELXMLBuildable(), ZELXMLSerializable(other), ZELCore::ZELOwnable(), m_name(other.m_name),
      m_value(other.m_value), m_category(other.m_category), m_type(other.m_type),
      m_units(other.m_units) {}

ZELProperty::~ZELProperty() {
    // Has to happen here, while the object is still a ZELProperty: the container's ownableDeleted
    // casts to that type and reads category and name.
    notifyDeletion();
}

void ZELProperty::parseAttributeList(ZELAttributeList attributes) {
    zelForEachFirstAttribute(attributes, kZELPrefixAll,
                             {"name", "value", "type", "units", "category"},
                             [&](size_t which, const char* value) {
                                 // Ordered like the name list above, not like the constructor's
                                 // parameters: category is index 4 here but third there.
                                 ZELString* fields[] = {&m_name, &m_value, &m_type, &m_units,
                                                        &m_category};
                                 *fields[which] = value;
                             });
}

} // namespace ZELToolkit
