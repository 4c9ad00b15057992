/*
 * Turns the element events of a section descriptor document into model objects such as properties,
 * resources, bookmarks, paper and units. The shared base class takes the parser's events and asks
 * the derived kind, through protected hooks, for its names and bits, its extra elements and the
 * delivery of properties and resources. Each kind offers virtual accept operations for subclasses
 * to override, and may hold a filter of its own type. The collection, current resource and depth
 * persist between events, so one instance can follow only one document at a time.
 */
#pragma once

#include "zel/package/ZELToolkitExport.h"

#include <cstdint>
#include <vector>

#include "zel/package/ZELAttributes.h"
#include "zel/package/reader/ZELXMLCallback.h"
#include "zel/package/reader/ZELXMLElementBuilder.h"

namespace ZELToolkit {

// Forward declarations are enough because only pointers pass through here; code that deletes or
// uses one of these objects needs its full header.
class ZELBookmark;
class ZELFontResource;
class ZELGraphicResource;
class ZELImageResource;
class ZELPackageReader;
class ZELPaper;
class ZELProperty;
class ZELResource;
class ZELUnits;

// Reads one section descriptor document. The three kinds below differ in
// their root element, root attributes, provider bits and extra elements;
// the walk over Properties and Resources is shared here.
class ZELTOOLKIT_EXPORT ZELSectionDescriptorReader : public ZELXMLCallback {
public:
    // The twelve low bits, and the default mask of all three kinds. A bit above 0x800 would not be
    // covered by it.
    static constexpr uint32_t kAllBits = 0xFFF;
    // Base bits: 0x01 read the root attributes, 0x02 check the root name.
    static constexpr uint32_t kAllBaseBits = 0x03;

    // Without `builder` the reader makes and owns a plain element builder.
    ZELSectionDescriptorReader(ZELPackageReader* reader, uint32_t providerBits,
                               ZELXMLElementBuilder* builder, uint32_t baseBits = kAllBaseBits);
    // A copy would hold the same builder pointer and the same ownership flag, so two readers would
    // both take themselves for its owner.
    ZELSectionDescriptorReader(const ZELSectionDescriptorReader&) = delete;
    ZELSectionDescriptorReader& operator=(const ZELSectionDescriptorReader&) = delete;
    ~ZELSectionDescriptorReader() override;

    void onStartElement(const char* name, ZELAttributeList attributes) override;
    void onEndElement(const char* name) override;
    // Content comes from element names and attributes alone, so the namespace and text events do
    // nothing. A subclass that wants text must override onCharacterData and also have
    // zelParseXMLDocument called with withCharacterData set, or the event never arrives.
    void onStartNamespace(const char*, const char*) override {}
    void onEndNamespace(const char*) override {}
    void onCharacterData(const char*, int) override {}
    // Answers true; the answer has no effect.
    virtual bool checkRootElement(const char* name);
    // The list comes straight from the parser and is valid only during the event, so an
    // implementation must copy any text it keeps.
    virtual void readRootAttributes(ZELAttributeList attributes) = 0;

    uint32_t providerBits() const { return m_bits; }

protected:
    // Names and bits of one kind of descriptor.
    struct Layout {
        const char* root;
        const ZELPrefixSet* prefixes;
        // These belong to the numbering of m_bits. m_baseBits has a separate one, where 0x01 and
        // 0x02 mean something else.
        uint32_t properties, resources;
        uint32_t resource, fontResource, graphicResource, imageResource;
    };
    // A single value rather than flags, so the walk can be in at most one collection at a time.
    enum Collection { kNone, kProperties, kResources };

    // Answered by reference, so an implementation must return an object that outlives the call,
    // such as a static one.
    virtual const Layout& _layout() const = 0;
    // The pointer given to the kind's setFilter, seen as the base type so that shared code can
    // reach it; null when no filter was set.
    virtual ZELSectionDescriptorReader* _filterReader() const = 0;
    // The kind's own depth-1 (and, for global, nested) elements.
    virtual void _startExtra(const char* local, ZELAttributeList attributes) = 0;
    // A depth-1 element closed.
    virtual void _endCollection() {}
    // Hand a value to the filter and then to the reader's accept operation.
    virtual void _deliverProperty(ZELProperty* property) = 0;
    // Plain, font, graphic and image resources all arrive here as ZELResource, so `local` comes
    // along to tell which accept operation fits.
    virtual void _deliverResource(const char* local, ZELResource* resource) = 0;

    ZELPackageReader* m_package;
    uint32_t m_bits;
    uint32_t m_baseBits;
    ZELXMLElementBuilder* m_builder;
    // True when the constructor was given no builder and made one itself; a builder that was
    // passed in stays the caller's to release.
    bool m_ownsBuilder;
    Collection m_collection = kNone;
    ZELResource* m_currentResource = nullptr;
};

// Accepts the content of a global section descriptor ("Global").
class ZELTOOLKIT_EXPORT ZELGlobalSectionDescriptorReader : public ZELSectionDescriptorReader {
public:
    // The base bits are no parameter here, so a caller can narrow the provider bits but not the
    // root checks.
    ZELGlobalSectionDescriptorReader(ZELPackageReader* reader, uint32_t providerBits = kAllBits,
                                     ZELXMLElementBuilder* builder = nullptr);
    // A parse can end by an exception while bookmark levels are still open; unlike the other two
    // kinds, this one declares a destructor of its own.
    ~ZELGlobalSectionDescriptorReader() override;

    void readRootAttributes(ZELAttributeList attributes) override;
    // Every accept operation returns its argument unchanged by default, so a subclass overrides
    // only those it cares about and may answer a different value from the one it got.
    virtual const char* acceptName(const char* name) { return name; }
    virtual double acceptVersion(double version) { return version; }
    virtual ZELProperty* acceptProperty(ZELProperty* p) { return p; }
    virtual ZELResource* acceptResource(ZELResource* r) { return r; }
    virtual ZELFontResource* acceptFontResource(ZELFontResource* r) { return r; }
    virtual ZELGraphicResource* acceptGraphicResource(ZELGraphicResource* r) { return r; }
    virtual ZELImageResource* acceptImageResource(ZELImageResource* r) { return r; }
    virtual ZELBookmark* acceptBookmark(ZELBookmark* b) { return b; }

    // Not owned.
    void setFilter(ZELGlobalSectionDescriptorReader* filter) { m_filter = filter; }

protected:
    const Layout& _layout() const override;
    ZELSectionDescriptorReader* _filterReader() const override { return m_filter; }
    void _startExtra(const char* local, ZELAttributeList attributes) override;
    // The other two kinds keep the empty default; only this one holds a stack that spans several
    // elements.
    void _endCollection() override;
    void _deliverProperty(ZELProperty* property) override;
    void _deliverResource(const char* local, ZELResource* resource) override;

private:
    // Typed as the kind itself because the accept operations are declared there and not in the
    // base class.
    ZELGlobalSectionDescriptorReader* m_filter = nullptr;
    // One bookmark per open bookmark level; the first is the root.
    std::vector<ZELBookmark*> m_bookmarks;
};

// Accepts the content of an eFolio page descriptor ("Page").
class ZELTOOLKIT_EXPORT ZELEFolioSectionDescriptorReader : public ZELSectionDescriptorReader {
public:
    ZELEFolioSectionDescriptorReader(ZELPackageReader* reader, uint32_t providerBits = kAllBits,
                                     ZELXMLElementBuilder* builder = nullptr);

    void readRootAttributes(ZELAttributeList attributes) override;
    virtual const char* acceptName(const char* name) { return name; }
    virtual const char* acceptObjectId(const char* objectId) { return objectId; }
    virtual double acceptVersion(double version) { return version; }
    virtual double acceptPlotOrder(double plotOrder) { return plotOrder; }
    virtual uint32_t acceptColor(uint32_t color) { return color; }
    virtual ZELPaper* acceptPaper(ZELPaper* paper) { return paper; }
    virtual ZELProperty* acceptProperty(ZELProperty* p) { return p; }
    virtual ZELResource* acceptResource(ZELResource* r) { return r; }
    virtual ZELFontResource* acceptFontResource(ZELFontResource* r) { return r; }
    virtual ZELGraphicResource* acceptGraphicResource(ZELGraphicResource* r) { return r; }
    virtual ZELImageResource* acceptImageResource(ZELImageResource* r) { return r; }

    // Only the bare pointer is kept, so the filter must stay alive while events arrive; null
    // removes it.
    void setFilter(ZELEFolioSectionDescriptorReader* filter) { m_filter = filter; }

protected:
    const Layout& _layout() const override;
    ZELSectionDescriptorReader* _filterReader() const override { return m_filter; }
    void _startExtra(const char* local, ZELAttributeList attributes) override;
    void _deliverProperty(ZELProperty* property) override;
    void _deliverResource(const char* local, ZELResource* resource) override;

private:
    ZELEFolioSectionDescriptorReader* m_filter = nullptr;
};

// Accepts the content of an eVolume space descriptor ("Space").
class ZELTOOLKIT_EXPORT ZELEVolumeSectionDescriptorReader : public ZELSectionDescriptorReader {
public:
    ZELEVolumeSectionDescriptorReader(ZELPackageReader* reader, uint32_t providerBits = kAllBits,
                                      ZELXMLElementBuilder* builder = nullptr);

    void readRootAttributes(ZELAttributeList attributes) override;
    virtual const char* acceptName(const char* name) { return name; }
    virtual double acceptVersion(double version) { return version; }
    virtual double acceptPlotOrder(double plotOrder) { return plotOrder; }
    virtual ZELUnits* acceptUnits(ZELUnits* units) { return units; }
    virtual ZELProperty* acceptProperty(ZELProperty* p) { return p; }
    virtual ZELResource* acceptResource(ZELResource* r) { return r; }
    virtual ZELFontResource* acceptFontResource(ZELFontResource* r) { return r; }
    virtual ZELGraphicResource* acceptGraphicResource(ZELGraphicResource* r) { return r; }
    virtual ZELImageResource* acceptImageResource(ZELImageResource* r) { return r; }

    // The filter must be of this same kind: a page filter has no units operation and is an
    // unrelated type. It is not owned.
    void setFilter(ZELEVolumeSectionDescriptorReader* filter) { m_filter = filter; }

protected:
    const Layout& _layout() const override;
    ZELSectionDescriptorReader* _filterReader() const override { return m_filter; }
    void _startExtra(const char* local, ZELAttributeList attributes) override;
    void _deliverProperty(ZELProperty* property) override;
    void _deliverResource(const char* local, ZELResource* resource) override;

private:
    ZELEVolumeSectionDescriptorReader* m_filter = nullptr;
};

} // namespace ZELToolkit
