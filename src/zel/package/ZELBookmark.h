#pragma once

#include "zel/package/ZELToolkitExport.h"

#include <vector>

#include "zel/package/ZELXMLBuildable.h"
#include "zel/package/ZELXMLSerializable.h"
#include "zelcore/ZELString.h"

namespace ZELToolkit {

// A named link with child bookmarks, which it owns.
class ZELTOOLKIT_EXPORT ZELBookmark : public ZELXMLBuildable, public ZELXMLSerializable {
public:
    // Trees read from documents are cut at this depth, which bounds every
    // walk over them.
    static constexpr size_t kMaxDepth = 256;

    ZELBookmark() = default;
    ZELBookmark(const ZELBookmark&) = delete;
    ZELBookmark& operator=(const ZELBookmark&) = delete;
    ~ZELBookmark() override;

    void parseAttributeList(ZELAttributeList attributes) override;
    void serializeXML(ZELXMLSerializer& serializer, int flags) override;
    // Appends a child, which the bookmark then owns; null is ignored.
    void addChild(ZELBookmark* child);

    const ZELCore::ZELString& name() const { return m_name; }
    const ZELCore::ZELString& href() const { return m_href; }
    const std::vector<ZELBookmark*>& children() const { return m_children; }

private:
    ZELCore::ZELString m_name;
    ZELCore::ZELString m_href;
    std::vector<ZELBookmark*> m_children;
};

} // namespace ZELToolkit
