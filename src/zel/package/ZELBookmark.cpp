/*
 * Fills a bookmark from its attributes and keeps its children in the order added, so that deleting
 * the root frees the whole tree.
 */
#include "zel/package/ZELBookmark.h"

#include "zel/package/ZELAttributes.h"
#include "zelcore/ZELException.h"

namespace ZELToolkit {

ZELBookmark::~ZELBookmark() {
    for (ZELBookmark* child : m_children)
        delete child;
}

void ZELBookmark::parseAttributeList(ZELAttributeList attributes) {
    if (!attributes)
        ZEL_THROW(ZELCore::ZELInvalidArgumentException, u"No attributes provided",
                  "ZELToolkit::ZELBookmark::parseAttributeList");
    zelForEachFirstAttribute(attributes, kZELPrefixAll, {"name", "href"},
                             [&](size_t which, const char* value) {
                                 (which == 0 ? m_name : m_href) = value;
                             });
}

// The destructor deletes each stored pointer, so a child must come from new and be added once, to
// one parent only.
void ZELBookmark::addChild(ZELBookmark* child) {
    if (child)
        m_children.push_back(child);
}

} // namespace ZELToolkit
