/*
 * Fills a source from the attributes of one element, after rejecting a null list.
 */
#include "zel/package/ZELSource.h"

#include "zel/package/ZELAttributes.h"
#include "zelcore/ZELException.h"

namespace ZELToolkit {

void ZELSource::parseAttributeList(ZELAttributeList attributes) {
    if (!attributes)
        ZEL_THROW(ZELCore::ZELInvalidArgumentException, u"No attributes provided",
                  "ZELToolkit::ZELSource::parseAttributeList");
    zelForEachFirstAttribute(attributes, kZELPrefixAll, {"href", "provider", "objectId"},
                             [&](size_t which, const char* value) {
                                 // Indexed by position in the name list above, so both lists must
                                 // keep the same order: "provider" is 1 and sets m_provider.
                                 ZELCore::ZELString* fields[] = {&m_href, &m_provider, &m_objectId};
                                 *fields[which] = value;
                             });
}

} // namespace ZELToolkit
