#pragma once

#include "zel/package/ZELToolkitExport.h"

namespace ZELToolkit {

// An element's attributes as the XML parser delivers them: name/value pairs
// of UTF-8 text, ended by a null name.
using ZELAttributeList = const char* const*;

// A model object that can be built from the attributes of one element.
class ZELTOOLKIT_EXPORT ZELXMLBuildable {
public:
    virtual ~ZELXMLBuildable() = default;
    // An empty list changes nothing; each recognised attribute is taken at
    // its first occurrence; unknown attributes are ignored.
    virtual void parseAttributeList(ZELAttributeList attributes) = 0;
};

} // namespace ZELToolkit
