/*
 * Supplies the default behaviour of objects written as XML: serializeXML and addNamespace throw
 * unless overridden, while the namespace prefix works without an override.
 */
#include "zel/package/ZELXMLSerializable.h"

#include "zelcore/ZELException.h"

namespace ZELToolkit {

using ZELCore::ZELString;

void ZELXMLSerializable::serializeXML(ZELXMLSerializer&, int) {
    ZEL_THROW(ZELCore::ZELNotImplementedException, u"This entity cannot be written as XML",
              "ZELToolkit::ZELXMLSerializable::serializeXML");
}

// The order of the tests decides: flags 0x03 give "eFolio:", and a stored default counts just when
// neither bit is set, as with 0x10.
ZELString ZELXMLSerializable::namespacePrefix(int flags) const {
    if (flags & kZELSerializeEFolio)
        return ZELString(u"eFolio:");
    if (flags & kZELSerializeEVolume)
        return ZELString(u"eVolume:");
    if (!m_defaultPrefix.empty())
        return m_defaultPrefix;
    return ZELString(u"zel:");
}

void ZELXMLSerializable::setDefaultNamespacePrefix(const ZELString& prefix) {
    // Storing an empty prefix brings back "zel:".
    m_defaultPrefix = prefix;
}

void ZELXMLSerializable::addNamespace(const ZELString&, const ZELString&) {
    ZEL_THROW(ZELCore::ZELNotImplementedException,
              u"This serializable entity does not support additional namespaces.",
              "ZELToolkit::ZELXMLSerializable::addNamespace");
}

} // namespace ZELToolkit
