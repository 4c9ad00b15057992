#pragma once

#include "zel/package/ZELToolkitExport.h"

#include "zel/package/ZELXMLBuildable.h"

namespace ZELToolkit {

// A dependency listed in a manifest. Nothing of it is kept.
class ZELTOOLKIT_EXPORT ZELDependency : public ZELXMLBuildable {
public:
    void parseAttributeList(ZELAttributeList) override {}
};

} // namespace ZELToolkit
