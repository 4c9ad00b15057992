#pragma once

#include "zel/package/ZELXMLBuildable.h"

namespace ZELToolkit {

// A dependency listed in a manifest. Nothing of it is kept.
class ZELDependency : public ZELXMLBuildable {
public:
    void parseAttributeList(ZELAttributeList) override {}
};

} // namespace ZELToolkit
