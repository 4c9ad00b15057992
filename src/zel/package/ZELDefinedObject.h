#pragma once

#include "zel/package/ZELToolkitExport.h"

#include <cstdint>
#include <vector>

#include "zel/package/ZELPropertyContainer.h"
#include "zel/package/ZELXMLBuildable.h"
#include "zel/package/ZELXMLSerializable.h"
#include "zelcore/ZELString.h"

namespace ZELToolkit {

// An object of an object definition document, with its properties and the
// property sets it uses.
class ZELTOOLKIT_EXPORT ZELDefinedObject : public ZELXMLBuildable,
                         public ZELXMLSerializable,
                         public ZELPropertyContainer {
public:
    ZELDefinedObject() = default;

    void parseAttributeList(ZELAttributeList attributes) override;
    void serializeXML(ZELXMLSerializer& serializer, int flags) override;
    ZELCore::ZELString identifier() const override { return m_id; }

    // Null is ignored.
    void addPropertyReference(const char* id);

    const ZELCore::ZELString& id() const { return m_id; }
    const std::vector<ZELCore::ZELString>& propertyReferences() const { return m_references; }
    // Children are written in the order added; not owned.
    void addChild(ZELDefinedObject* child);
    const std::vector<ZELDefinedObject*>& children() const { return m_children; }

protected:
    // The "children" attribute: each child's id and one space; a child
    // without id gets a new one first.
    ZELCore::ZELString _childIdText(ZELXMLSerializer& serializer) const;

    std::vector<ZELCore::ZELString> m_references;
    std::vector<ZELDefinedObject*> m_children;
};

// A placement of a defined object in its document.
class ZELTOOLKIT_EXPORT ZELDefinedObjectInstance : public ZELDefinedObject {
public:
    // `sequence` is the instance's position in its document, from 1.
    explicit ZELDefinedObjectInstance(int32_t sequence) : m_sequence(sequence) {}

    void parseAttributeList(ZELAttributeList attributes) override;
    void serializeXML(ZELXMLSerializer& serializer, int flags) override;

    int32_t sequence() const { return m_sequence; }
    const ZELCore::ZELString& nodes() const { return m_nodes; }
    const ZELCore::ZELString& object() const { return m_object; }
    const std::vector<ZELCore::ZELString>& childIds() const { return m_childIds; }
    ZELDefinedObject* definedObject() const { return m_definedObject; }
    void setDefinedObject(ZELDefinedObject* object) { m_definedObject = object; }

private:
    int32_t m_sequence;
    ZELCore::ZELString m_nodes;
    ZELCore::ZELString m_object;
    std::vector<ZELCore::ZELString> m_childIds;
    ZELDefinedObject* m_definedObject = nullptr;
};

} // namespace ZELToolkit
