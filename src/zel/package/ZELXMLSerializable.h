#pragma once

#include "zel/package/ZELToolkitExport.h"

#include "zelcore/ZELString.h"

namespace ZELToolkit {

class ZELXMLSerializer;

// Flags passed down a tree of objects while it is written as XML.
enum ZELSerializeFlags : int {
    kZELSerializeEFolio = 0x01,
    kZELSerializeEVolume = 0x02,
    kZELSerializeGlobal = 0x04,
    kZELSerializeManifest = 0x10,
    kZELSerializeDescriptor = 0x40,
    kZELSerializeElementStarted = 0x100,
};

// Base of every object that writes itself as XML. Writing is added by the
// package writer; objects that cannot write yet raise "not implemented".
class ZELTOOLKIT_EXPORT ZELXMLSerializable {
public:
    virtual ~ZELXMLSerializable() = default;
    virtual void serializeXML(ZELXMLSerializer& serializer, int flags);
    // "eFolio:" or "eVolume:" by flag, else the default prefix, else "zel:".
    virtual ZELCore::ZELString namespacePrefix(int flags) const;
    virtual void setDefaultNamespacePrefix(const ZELCore::ZELString& prefix);
    virtual void addNamespace(const ZELCore::ZELString& prefix, const ZELCore::ZELString& uri);

private:
    ZELCore::ZELString m_defaultPrefix;
};

} // namespace ZELToolkit
