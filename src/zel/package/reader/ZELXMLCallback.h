#pragma once

#include "zel/package/ZELToolkitExport.h"

#include <cstdint>

#include "zel/package/ZELXMLBuildable.h"

namespace ZELToolkit {

// Receives the events of one XML document. Names and texts are UTF-8 as
// the parser delivers them; prefixes are not resolved.
class ZELTOOLKIT_EXPORT ZELXMLCallback {
public:
    virtual ~ZELXMLCallback() = default;
    virtual void onStartElement(const char* name, ZELAttributeList attributes) = 0;
    virtual void onEndElement(const char* name) = 0;
    virtual void onStartNamespace(const char* prefix, const char* uri) = 0;
    virtual void onEndNamespace(const char* prefix) = 0;
    virtual void onCharacterData(const char* text, int bytes) = 0;

protected:
    // Elements currently open; kept by the subclasses' handlers.
    uint32_t m_depth = 0;
};

} // namespace ZELToolkit
