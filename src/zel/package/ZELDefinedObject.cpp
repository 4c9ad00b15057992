/*
 * Reads the attributes of defined objects and of their placements. An instance first runs the base
 * parser for its id, then walks the same list again for the object it places, its nodes and its
 * child ids. References are kept as text here; no pointer to another object is set while parsing.
 */
#include "zel/package/ZELDefinedObject.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "zel/package/ZELAttributes.h"
#include "zelcore/ZELException.h"

namespace ZELToolkit {

using ZELCore::ZELString;

namespace {

// Identifiers for instances read without one: unique within the process.
ZELString generatedInstanceId() {
    // Atomic because documents may be read on several threads; the first number handed out is 1,
    // giving "instance-1".
    static std::atomic<uint64_t> counter{0};
    char text[32];
    std::snprintf(text, sizeof text, "instance-%llu",
                  static_cast<unsigned long long>(++counter));
    return ZELString(text);
}

} // namespace

void ZELDefinedObject::parseAttributeList(ZELAttributeList attributes) {
    if (!attributes)
        ZEL_THROW(ZELCore::ZELInvalidArgumentException, u"No attributes provided",
                  "ZELToolkit::ZELDefinedObject::parseAttributeList");
    zelForEachFirstAttribute(attributes, kZELPrefixAll, {"id"},
                             [&](size_t, const char* value) { m_id = value; });
}

void ZELDefinedObject::addPropertyReference(const char* id) {
    if (id)
        m_references.emplace_back(id);
}

void ZELDefinedObjectInstance::parseAttributeList(ZELAttributeList attributes) {
    // The base call also rejects a null list, so the walk below can rely on having one.
    ZELDefinedObject::parseAttributeList(attributes);
    zelForEachFirstAttribute(attributes, kZELPrefixAll, {"object", "nodes", "children"},
                             [&](size_t which, const char* value) {
                                 if (which == 0) {
                                     m_object = value;
                                 } else if (which == 1) {
                                     m_nodes = value;
                                 } else {
                                     std::string text(value);
                                     size_t start = 0;
                                     // Empty parts are dropped: "a  b " yields "a" and "b". After
                                     // the last part, start becomes size + 1, which ends the loop.
                                     while (start <= text.size()) {
                                         size_t end = text.find(' ', start);
                                         if (end == std::string::npos)
                                             end = text.size();
                                         if (end > start)
                                             m_childIds.emplace_back(
                                                 text.substr(start, end - start).c_str());
                                         start = end + 1;
                                     }
                                 }
                             });
    // This has to follow both walks, since an id from the document takes precedence; an empty id
    // attribute counts as none.
    if (m_id.empty())
        m_id = generatedInstanceId();
}

} // namespace ZELToolkit
