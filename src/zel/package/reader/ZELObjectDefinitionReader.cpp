/*
 * Turns the nested start and end events of an object definition document into property sets,
 * objects and instances, using the element depth to decide what a name means. An item is created
 * when its element starts, gathers its nested properties while it is open, and is handed over when
 * its element ends. A filter, if set, goes first, and what it returns is passed to the reader's
 * own accept operation. Whatever is still held when parsing stops early is freed by the
 * destructor.
 */
#include "zel/package/reader/ZELObjectDefinitionReader.h"

#include <new>
#include <string>

#include "zel/package/ZELAttributes.h"
#include "zel/package/ZELDefinedObject.h"
#include "zel/package/ZELProperty.h"
#include "zelcore/ZELException.h"

namespace ZELToolkit {

using ZELCore::ZELString;

namespace {

// Only the space character separates ids, and empty pieces are dropped. With two spaces between
// "a" and "b", the second search starts at 2 and also ends at 2, so nothing is added there and the
// result is "a" and "b". Null text adds nothing, and ids already in `out` stay.
void splitIds(const char* text, std::vector<ZELString>& out) {
    std::string value(text ? text : "");
    size_t start = 0;
    while (start < value.size()) {
        size_t end = value.find(' ', start);
        if (end == std::string::npos)
            end = value.size();
        if (end > start)
            out.emplace_back(value.substr(start, end - start).c_str());
        start = end + 1;
    }
}

} // namespace

ZELObjectDefinitionReader::ZELObjectDefinitionReader(ZELPackageReader* reader,
                                                     uint32_t providerBits)
    : m_package(reader), m_bits(providerBits) {}

ZELObjectDefinitionReader::~ZELObjectDefinitionReader() {
    delete m_current;
    _resetSet();
}

void ZELObjectDefinitionReader::_resetSet() {
    if (m_setProperties) {
        for (ZELProperty* property : *m_setProperties)
            delete property;
        delete m_setProperties;
        m_setProperties = nullptr;
    }
    m_setId = ZELString();
    m_setRefs.clear();
}

void ZELObjectDefinitionReader::onStartElement(const char* name, ZELAttributeList attributes) {
    const char* local = zelLocalName(name, kZELPrefixAll);
    switch (m_depth) {
    case 0:
        if (!zelStrEqual(local, "PageObjectDefinition") &&
            !zelStrEqual(local, "SpaceObjectDefinition") &&
            !zelStrEqual(local, "ObjectDefinition") &&
            !zelStrEqual(local, "GlobalObjectDefinition")) {
            // An unknown root clears the provider bits, so no section below it is entered. They
            // are not restored, so the reader stays inert for a later document too.
            m_bits = 0;
        } else if (m_bits & kVersion) {
            zelForEachFirstAttribute(attributes, kZELPrefixAll, {"version"},
                                     [&](size_t, const char* value) {
                                         double v = zelParseDouble(value);
                                         acceptVersion(m_filter ? m_filter->acceptVersion(v) : v);
                                     });
        }
        break;
    case 1:
        if (zelStrEqual(local, "Properties") && (m_bits & kPropertySets)) {
            _resetSet();
            zelForEachFirstAttribute(attributes, kZELPrefixAll, {"id", "refs"},
                                     [&](size_t which, const char* value) {
                                         // `which` is the position in the name list above: 0 for
                                         // "id", 1 for "refs". splitIds appends, so the reference
                                         // list has to be empty before this.
                                         if (which == 0)
                                             m_setId = value;
                                         else
                                             splitIds(value, m_setRefs);
                                     });
            m_state = kInProperties;
        } else if (zelStrEqual(local, "Objects") && (m_bits & kObjects)) {
            m_state = kInObjects;
        } else if (zelStrEqual(local, "Instances") && (m_bits & kInstances)) {
            m_state = kInInstances;
        } else {
            m_state = kNoState;
        }
        break;
    case 2:
        if (m_state == kInProperties && zelStrEqual(local, "Property")) {
            // The list is made at the first Property, which is how a set without properties comes
            // to be delivered as null.
            if (!m_setProperties) {
                m_setProperties = new (std::nothrow) PropertyList();
                if (!m_setProperties)
                    ZEL_THROW(ZELCore::ZELMemoryException, u"Failed to allocate property list",
                              "ZELToolkit::ZELObjectDefinitionReader::onStartElement");
            }
            ZELProperty* property = m_builder.buildProperty(attributes);
            m_setProperties->push_back(property);
        } else if (m_state == kInObjects && !m_current && zelStrEqual(local, "Object")) {
            m_current = m_builder.buildDefinedObject(attributes);
        } else if (m_state == kInInstances && !m_current && zelStrEqual(local, "Instance")) {
            ++m_instanceCount;
            m_current = m_builder.buildDefinedObjectInstance(attributes, m_instanceCount);
        }
        break;
    case 3:
        if (m_current && (m_bits & kPropertySets) && zelStrEqual(local, "Properties")) {
            std::vector<ZELString> refs;
            zelForEachFirstAttribute(attributes, kZELPrefixAll, {"refs"},
                                     [&](size_t, const char* value) { splitIds(value, refs); });
            for (const ZELString& ref : refs)
                m_current->addPropertyReference(ref.toUTF8().c_str());
        }
        break;
    case 4:
        // Four elements are open here: the root, Objects or Instances, the item, and the element
        // around the property.
        if (m_current && zelStrEqual(local, "Property"))
            m_current->addProperty(m_builder.buildProperty(attributes), true);
        break;
    default:
        break;
    }
    // Ignored elements are counted too; otherwise the end tags would be matched to the wrong
    // level.
    ++m_depth;
}

void ZELObjectDefinitionReader::onEndElement(const char*) {
    if (m_depth == 0)
        return;
    // `before` includes the element being closed, so 2 is a child of the root and 3 an item inside
    // it. They were started at depths 1 and 2.
    uint32_t before = m_depth--;
    if (before == 2) {
        if (m_state == kInProperties) {
            PropertyList* properties = m_setProperties;
            // Cleared before the hand-over, or _resetSet below would delete the list that the
            // accept operation has just been given.
            m_setProperties = nullptr;
            if (m_filter)
                properties = m_filter->acceptPropertySet(m_setId, m_setRefs, properties);
            acceptPropertySet(m_setId, m_setRefs, properties);
            _resetSet();
        }
        m_state = kNoState;
    } else if (before == 3 && m_current) {
        ZELDefinedObject* object = m_current;
        m_current = nullptr;
        if (m_state == kInObjects) {
            if (m_filter)
                object = m_filter->acceptDefinedObject(object);
            acceptDefinedObject(object);
        } else if (m_state == kInInstances) {
            // In this state m_current was made by buildDefinedObjectInstance, so the downcast
            // holds.
            auto* instance = static_cast<ZELDefinedObjectInstance*>(object);
            if (m_filter)
                instance = m_filter->acceptDefinedObjectInstance(instance);
            acceptDefinedObjectInstance(instance);
        } else {
            delete object;
        }
    }
}

} // namespace ZELToolkit
