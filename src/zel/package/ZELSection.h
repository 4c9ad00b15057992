#pragma once

#include "zel/package/ZELToolkitExport.h"

#include <vector>

#include "zel/package/ZELPropertyContainer.h"
#include "zel/package/ZELResourceContainer.h"
#include "zel/package/ZELSource.h"
#include "zel/package/ZELXMLBuildable.h"
#include "zel/package/ZELXMLSerializable.h"
#include "zel/package/reader/ZELXMLElementBuilder.h"
#include "zelcore/ZELInputStream.h"
#include "zelcore/ZELOwnership.h"
#include "zelcore/ZELString.h"

namespace ZELToolkit {

class ZELInterface;
class ZELObjectDefinition;
class ZELObjectDefinitionReader;
class ZELPackageReader;
class ZELSectionDescriptorReader;
class ZELXMLCallback;

// One document of a package (a sheet, a model, or package-wide material)
// with the resources and properties that make it up. Its element builder
// is the one its descriptor is read with: a resource read from the
// descriptor replaces the one of the same href listed by the manifest.
class ZELTOOLKIT_EXPORT ZELSection : public ZELXMLBuildable,
                   public ZELXMLSerializable,
                   public ZELCore::ZELOwnable,
                   public ZELResourceContainer,
                   public ZELPropertyContainer,
                   public ZELXMLElementBuilder {
public:
    // Builds sections of one type; the plain factory builds plain sections.
    class Factory {
    public:
        explicit Factory(const ZELCore::ZELString& type = ZELCore::ZELString()) : m_type(type) {}
        virtual ~Factory() = default;
        virtual ZELSection* build(const ZELCore::ZELString& type, const ZELCore::ZELString& name,
                                  const ZELCore::ZELString& title, ZELPackageReader* reader);
        // A section of the factory's own type.
        virtual ZELSection* build(const ZELCore::ZELString& name, const ZELCore::ZELString& title,
                                  ZELPackageReader* reader);
        const ZELCore::ZELString& type() const { return m_type; }

    private:
        ZELCore::ZELString m_type;
    };

    ZELSection(const ZELCore::ZELString& type, const ZELCore::ZELString& name,
               const ZELCore::ZELString& title, ZELPackageReader* reader);
    ~ZELSection() override;

    void parseAttributeList(ZELAttributeList attributes) override;
    // The manifest "Section" element, or in descriptor mode the section's
    // properties and resources (the kinds write the element around them).
    void serializeXML(ZELXMLSerializer& serializer, int flags) override;
    // The name becomes the type, "_" and `text`.
    virtual void rename(const ZELCore::ZELString& text);
    // The document interface this kind needs (owned by the caller), or null.
    virtual ZELInterface* buildInterface();
    // The element builder's operation of the same name stays reachable.
    using ZELXMLElementBuilder::buildInterface;
    virtual void setPlotOrder(double plotOrder);
    virtual void _parseDocument(ZELCore::ZELInputStream& stream, ZELXMLCallback& reader);
    virtual void _readDescriptorResource(ZELResource* resource, ZELSectionDescriptorReader& reader);
    // Reads the descriptor into `reader`; the section kinds read into
    // themselves when it is null. Answers the descriptor resource.
    virtual ZELResource* readDescriptor(ZELSectionDescriptorReader* reader);
    virtual void _parseObjectDefinitionDocument(ZELCore::ZELInputStream& stream,
                                                ZELObjectDefinitionReader& reader);
    // One resource, or with null every object definition resource.
    virtual void _readObjectDefinitions(ZELObjectDefinitionReader& reader, ZELResource* resource);
    // A new object definition (the caller deletes it) filled from one
    // resource or from all object definition resources.
    virtual ZELObjectDefinition* getObjectDefinition(ZELObjectDefinitionReader* filter,
                                                     ZELResource* resource);
    virtual ZELObjectDefinition* getObjectDefinition();

    // Resources built while the descriptor is read replace a held resource
    // of the same href.
    ZELResource* buildResource(ZELAttributeList attributes, ZELPackageReader* reader) override;
    ZELFontResource* buildFontResource(ZELAttributeList attributes,
                                       ZELPackageReader* reader) override;
    ZELImageResource* buildImageResource(ZELAttributeList attributes,
                                         ZELPackageReader* reader) override;
    ZELGraphicResource* buildGraphicResource(ZELAttributeList attributes,
                                             ZELPackageReader* reader) override;

    const ZELCore::ZELString& type() const { return m_type; }
    const ZELCore::ZELString& name() const { return m_name; }
    const ZELCore::ZELString& title() const { return m_title; }
    const ZELCore::ZELString& objectId() const { return m_objectId; }
    double version() const { return m_version; }
    double plotOrder() const { return m_plotOrder; }
    ZELSource& source() { return m_source; }
    const ZELSource& source() const { return m_source; }
    ZELPackageReader* packageReader() const { return m_packageReader; }

    void setTitle(const ZELCore::ZELString& title) { m_title = title; }
    void setObjectId(const ZELCore::ZELString& objectId) { m_objectId = objectId; }
    void setVersion(double version) { m_version = version; }

    // Global sections (and kinds derived from them) answer true.
    virtual bool isGlobal() const { return false; }

protected:
    // Takes a resource read from the descriptor, replacing (and deleting)
    // one held under the same href unless that one is still being read.
    void _adoptResource(ZELResource* resource);
    // Makes way for a resource just read from the descriptor.
    template <typename T>
    T* _replacing(T* built);

    ZELCore::ZELString m_type;
    ZELCore::ZELString m_name;
    ZELCore::ZELString m_title;
    ZELCore::ZELString m_objectId;
    double m_version = 0;
    double m_plotOrder = -1.0;
    ZELSource m_source;
    ZELPackageReader* m_packageReader;

private:
    // The descriptor resource whose stream is being read; it must survive
    // a descriptor that lists its own href.
    ZELResource* m_resourceInUse = nullptr;
    std::vector<ZELResource*> m_retired;
};

} // namespace ZELToolkit
