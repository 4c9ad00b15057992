/*
 * Reads the unit type from an element's "type" attribute and stores the text as it stands.
 */
#include "zel/package/ZELUnits.h"

#include "zel/package/ZELAttributes.h"

namespace ZELToolkit {

void ZELUnits::parseAttributeList(ZELAttributeList attributes) {
    zelForEachFirstAttribute(attributes, kZELPrefixAll, {"type"},
                             [&](size_t, const char* value) { m_type = value; });
}

} // namespace ZELToolkit
