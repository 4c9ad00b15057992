/*
 * Reads the descriptors of global, eFolio and eVolume sections with one shared walk over the XML
 * events. The base class tracks the depth, recognizes properties and resources, and asks the
 * derived class for a layout giving the root name, the prefixes and the provider bits. Derived
 * classes add their root attributes and extra elements through virtual hooks, and deliver finished
 * items through two templates. In each delivery the filter comes first and its result goes on to
 * the reader. Provider bits differ between the three classes, so a mask made for one does not fit
 * another.
 */
#include "zel/package/reader/ZELSectionDescriptorReader.h"

#include <memory>
#include <new>

#include "zel/package/ZELBookmark.h"
#include "zel/package/ZELFontResource.h"
#include "zel/package/ZELGraphicResource.h"
#include "zel/package/ZELPaper.h"
#include "zel/package/ZELProperty.h"
#include "zel/package/ZELResource.h"
#include "zel/package/ZELUnits.h"
#include "zelcore/ZELException.h"

namespace ZELToolkit {

namespace {

// Returns the caller's builder, or a new one when there is none. Its parameter is a copy, so the
// constructor's own `builder` is still null afterwards and m_ownsBuilder can be derived from it.
ZELXMLElementBuilder* builderOrNew(ZELXMLElementBuilder* builder) {
    if (builder)
        return builder;
    builder = new (std::nothrow) ZELXMLElementBuilder();
    if (!builder)
        ZEL_THROW(ZELCore::ZELMemoryException, u"Failed to allocate element builder",
                  "ZELToolkit::ZELSectionDescriptorReader::ZELSectionDescriptorReader");
    return builder;
}

} // namespace

ZELSectionDescriptorReader::ZELSectionDescriptorReader(ZELPackageReader* reader,
                                                       uint32_t providerBits,
                                                       ZELXMLElementBuilder* builder,
                                                       uint32_t baseBits)
    : m_package(reader), m_bits(providerBits), m_baseBits(baseBits),
      m_builder(builderOrNew(builder)), m_ownsBuilder(builder == nullptr) {}

ZELSectionDescriptorReader::~ZELSectionDescriptorReader() {
    // Non-null only when parsing stopped between the start and the end of a resource.
    delete m_currentResource;
    if (m_ownsBuilder)
        delete m_builder;
}

// The base accepts any root name. onStartElement does not look at the result, so reading goes on
// whatever an override returns.
bool ZELSectionDescriptorReader::checkRootElement(const char*) {
    return true;
}

void ZELSectionDescriptorReader::onStartElement(const char* name, ZELAttributeList attributes) {
    // m_depth is the number of elements already open: 0 at the root, 1 for its children, 2 for
    // properties and resources. It is raised only at the end, so the hooks called from here see
    // the same value.
    const Layout& layout = _layout();
    const char* local = zelLocalName(name, *layout.prefixes);
    if (m_depth == 0) {
        // Base bits are separate from provider bits: 0x02 turns on the root check, 0x01 the
        // reading of root attributes.
        if (m_baseBits & 0x02) {
            if (ZELSectionDescriptorReader* filter = _filterReader())
                filter->checkRootElement(name);
            checkRootElement(name);
        }
        // The root attributes are read before the root name is checked.
        if (m_baseBits & 0x01)
            readRootAttributes(attributes);
        // With no provider bits left, the collections and the extra elements below are all
        // skipped. Root attributes delivered above are not taken back.
        if (!zelStrEqual(local, layout.root))
            m_bits = 0;
    } else if (m_depth == 1) {
        if (zelStrEqual(local, "Properties") && (m_bits & layout.properties))
            m_collection = kProperties;
        else if (zelStrEqual(local, "Resources") && (m_bits & layout.resources))
            m_collection = kResources;
        else
            m_collection = kNone;
        // Called for every child of the root, also when it opened a collection, so that derived
        // classes can pick up elements of their own.
        _startExtra(local, attributes);
    } else {
        if (m_depth == 2 && m_collection == kProperties && zelStrEqual(local, "Property")) {
            // A property is complete with its attributes, so it is delivered at the start tag. A
            // resource can still receive nested properties and waits for its end tag.
            _deliverProperty(m_builder->buildProperty(attributes));
        } else if (m_depth == 2 && m_collection == kResources && !m_currentResource) {
            // Each kind has its own bit besides the one for the whole collection. A resource whose
            // bit is off is not built, and m_currentResource stays null, so its nested properties
            // are skipped as well.
            if (zelStrEqual(local, "Resource") && (m_bits & layout.resource))
                m_currentResource = m_builder->buildResource(attributes, m_package);
            else if (zelStrEqual(local, "FontResource") && (m_bits & layout.fontResource))
                m_currentResource = m_builder->buildFontResource(attributes, m_package);
            else if (zelStrEqual(local, "GraphicResource") && (m_bits & layout.graphicResource))
                m_currentResource = m_builder->buildGraphicResource(attributes, m_package);
            else if (zelStrEqual(local, "ImageResource") && (m_bits & layout.imageResource))
                m_currentResource = m_builder->buildImageResource(attributes, m_package);
        } else if (m_depth == 4 && m_collection == kResources && m_currentResource &&
                   zelStrEqual(local, "Property")) {
            // Such a property lies at root, Resources, the resource, one more element, Property,
            // hence depth 4. It goes straight into the resource and does not pass through
            // acceptProperty or the filter.
            m_currentResource->addProperty(m_builder->buildProperty(attributes), true);
        }
        _startExtra(local, attributes);
    }
    ++m_depth;
}

void ZELSectionDescriptorReader::onEndElement(const char* name) {
    // Keeps an unmatched end tag from taking the depth below zero.
    if (m_depth == 0)
        return;
    uint32_t before = m_depth--;
    if (before == 2) {
        m_collection = kNone;
        // Runs at the end of every child of the root, not just of Properties and Resources, so an
        // override must cope with having nothing to finish.
        _endCollection();
    } else if (before == 3 && m_collection == kResources && m_currentResource) {
        ZELResource* resource = m_currentResource;
        // Cleared before delivery, since the resource then belongs to the receiver or is deleted;
        // the destructor must not free it again.
        m_currentResource = nullptr;
        _deliverResource(zelLocalName(name, *_layout().prefixes), resource);
    }
}

namespace {

// Hands a finished property to the filter and the reader's accept
// operation when properties are enabled; otherwise it is released.
template <typename Reader>
void deliverProperty(Reader& reader, Reader* filter, bool enabled, ZELProperty* property) {
    // The caller passes a masked value, so any non-zero result, such as 0x40, arrives as true.
    if (!enabled) {
        delete property;
        return;
    }
    // A template is used because the accept operations are called on the concrete reader type, and
    // the filter has that same type. The filter may return a different property, and that one is
    // passed on.
    if (filter)
        property = filter->acceptProperty(property);
    reader.acceptProperty(property);
}

// Hands a finished resource to the accept operation its element names, if
// that operation is enabled; a resource nobody accepts is released.
template <typename Reader, typename Layout>
void deliverResource(Reader& reader, Reader* filter, uint32_t bits, const Layout& layout,
                     const char* local, ZELResource* resource) {
    // The element name picks the operation and the bit must be set. For the specialized kinds the
    // object must also really have the matching type; the dynamic_cast proves this, which makes
    // the static_cast after it valid. If any condition fails, the last branch frees the resource.
    if (zelStrEqual(local, "Resource") && (bits & layout.resource)) {
        if (filter)
            resource = filter->acceptResource(resource);
        reader.acceptResource(resource);
    } else if (zelStrEqual(local, "FontResource") && (bits & layout.fontResource) &&
               dynamic_cast<ZELFontResource*>(resource)) {
        auto* font = static_cast<ZELFontResource*>(resource);
        if (filter)
            font = filter->acceptFontResource(font);
        reader.acceptFontResource(font);
    } else if (zelStrEqual(local, "GraphicResource") && (bits & layout.graphicResource) &&
               dynamic_cast<ZELGraphicResource*>(resource)) {
        auto* graphic = static_cast<ZELGraphicResource*>(resource);
        if (filter)
            graphic = filter->acceptGraphicResource(graphic);
        reader.acceptGraphicResource(graphic);
    } else if (zelStrEqual(local, "ImageResource") && (bits & layout.imageResource) &&
               dynamic_cast<ZELImageResource*>(resource)) {
        auto* image = static_cast<ZELImageResource*>(resource);
        if (filter)
            image = filter->acceptImageResource(image);
        reader.acceptImageResource(image);
    } else {
        delete resource;
    }
}

} // namespace

// --- global -----------------------------------------------------------------

ZELGlobalSectionDescriptorReader::ZELGlobalSectionDescriptorReader(ZELPackageReader* reader,
                                                                   uint32_t providerBits,
                                                                   ZELXMLElementBuilder* builder)
    : ZELSectionDescriptorReader(reader, providerBits, builder) {}

ZELGlobalSectionDescriptorReader::~ZELGlobalSectionDescriptorReader() {
    // Later entries were attached below the first with addChild, so deleting the root is enough.
    // The list is empty if the tree has already been delivered.
    if (!m_bookmarks.empty())
        delete m_bookmarks.front();
}

const ZELSectionDescriptorReader::Layout& ZELGlobalSectionDescriptorReader::_layout() const {
    // Created on the first call and shared by all readers of this class. The layout leaves out
    // 0x40, which _startExtra uses for bookmarks.
    static const Layout layout{"Global", &kZELPrefixAll, 0x10, 0x20, 0x80, 0x100, 0x200, 0x400};
    return layout;
}

void ZELGlobalSectionDescriptorReader::readRootAttributes(ZELAttributeList attributes) {
    // A quick exit when none of the low four bits is set; the bit of each attribute is tested
    // again below.
    if (!(m_bits & 0x0F))
        return;
    zelForEachFirstAttribute(attributes, kZELPrefixAll, {"name", "version"},
                             [&](size_t which, const char* value) {
                                 // `which` is the index in the name list, so 0 is the name and 1
                                 // the version.
                                 if (which == 0 && (m_bits & 0x01)) {
                                     const char* text = m_filter ? m_filter->acceptName(value)
                                                                 : value;
                                     acceptName(text);
                                 } else if (which == 1 && (m_bits & 0x02)) {
                                     double v = zelParseDouble(value);
                                     acceptVersion(m_filter ? m_filter->acceptVersion(v) : v);
                                 }
                             });
}

void ZELGlobalSectionDescriptorReader::_startExtra(const char* local, ZELAttributeList attributes) {
    if (!(m_bits & 0x40) || !zelStrEqual(local, "Bookmark"))
        return;
    if (m_depth == 1) {
        // The first bookmark becomes the root of the tree. m_bookmarks is the path from that root
        // to the bookmark read last, with index 0 for depth 1.
        if (m_bookmarks.empty())
            m_bookmarks.push_back(m_builder->buildBookmark(attributes));
        return;
    }
    // A nested bookmark needs an open parent bookmark one level up; others
    // (and trees deeper than the bound) are ignored.
    size_t parentIndex = m_depth - 2;
    // The subtraction above cannot wrap, as this hook is called at depth 1 or more and depth 1 has
    // returned already.
    if (parentIndex >= m_bookmarks.size() || m_depth > ZELBookmark::kMaxDepth)
        return;
    ZELBookmark* bookmark = m_builder->buildBookmark(attributes);
    // Without a bookmark the path stays as it was.
    if (!bookmark)
        return;
    m_bookmarks[parentIndex]->addChild(bookmark);
    // Cuts the path back to the parent before adding the new bookmark. With R, A, B on the path
    // and C starting at depth 2, parentIndex is 0: C becomes a child of R, the path shrinks to R
    // and then reads R, C. Shrinking drops only pointers; A and B remain in the tree.
    m_bookmarks.resize(parentIndex + 1);
    m_bookmarks.push_back(bookmark);
}

void ZELGlobalSectionDescriptorReader::_endCollection() {
    if (m_bookmarks.empty())
        return;
    ZELBookmark* root = m_bookmarks.front();
    // The list is emptied first so that the destructor cannot delete a tree that has been handed
    // over. Only the root is delivered; the nested bookmarks come with it.
    m_bookmarks.clear();
    if (m_filter)
        root = m_filter->acceptBookmark(root);
    acceptBookmark(root);
}

void ZELGlobalSectionDescriptorReader::_deliverProperty(ZELProperty* property) {
    // Repeated in each derived class because `*this` and m_filter must have the concrete type for
    // the template to find the right accept operation.
    deliverProperty(*this, m_filter, m_bits & _layout().properties, property);
}


void ZELGlobalSectionDescriptorReader::_deliverResource(const char* local, ZELResource* resource) {
    deliverResource(*this, m_filter, m_bits, _layout(), local, resource);
}

// --- eFolio -----------------------------------------------------------------

ZELEFolioSectionDescriptorReader::ZELEFolioSectionDescriptorReader(ZELPackageReader* reader,
                                                                   uint32_t providerBits,
                                                                   ZELXMLElementBuilder* builder)
    : ZELSectionDescriptorReader(reader, providerBits, builder) {}

const ZELSectionDescriptorReader::Layout& ZELEFolioSectionDescriptorReader::_layout() const {
    // Here 0x40 stands for properties, while the other two readers use that bit for an extra
    // element. Paper is tested against 0x20, which is not in the layout.
    static const Layout layout{"Page", &kZELPrefixEFolio, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800};
    return layout;
}

void ZELEFolioSectionDescriptorReader::readRootAttributes(ZELAttributeList attributes) {
    if (!(m_bits & 0x0F))
        return;
    zelForEachFirstAttribute(
        attributes, kZELPrefixEFolio, {"name", "version", "plotOrder", "color", "objectId"},
        [&](size_t which, const char* value) {
            // The order of the name list fixes the bits: "plotOrder" has index 2 and is tested
            // against 0x04, "color" has index 3 and 0x08. Inserting a name in the middle would
            // shift the bits of those after it.
            if (!(m_bits & (1u << which)))
                return;
            switch (which) {
            case 0: acceptName(m_filter ? m_filter->acceptName(value) : value); break;
            case 1: {
                double v = zelParseDouble(value);
                acceptVersion(m_filter ? m_filter->acceptVersion(v) : v);
                break;
            }
            case 2: {
                double v = zelParseDouble(value);
                acceptPlotOrder(m_filter ? m_filter->acceptPlotOrder(v) : v);
                break;
            }
            case 3: {
                // The filter receives the parsed color, not the attribute text; the numeric
                // attributes work the same way.
                uint32_t c = zelParseColor(value);
                acceptColor(m_filter ? m_filter->acceptColor(c) : c);
                break;
            }
            case 4: acceptObjectId(m_filter ? m_filter->acceptObjectId(value) : value); break;
            }
        });
}

void ZELEFolioSectionDescriptorReader::_startExtra(const char* local, ZELAttributeList attributes) {
    // Only a direct child of the root counts. The paper is built from its attributes and delivered
    // at once, so nothing has to be kept for the end tag.
    if (m_depth == 1 && (m_bits & 0x20) && zelStrEqual(local, "Paper")) {
        ZELPaper* paper = m_builder->buildPaper(attributes);
        if (m_filter)
            paper = m_filter->acceptPaper(paper);
        acceptPaper(paper);
    }
}

void ZELEFolioSectionDescriptorReader::_deliverProperty(ZELProperty* property) {
    deliverProperty(*this, m_filter, m_bits & _layout().properties, property);
}

void ZELEFolioSectionDescriptorReader::_deliverResource(const char* local, ZELResource* resource) {
    deliverResource(*this, m_filter, m_bits, _layout(), local, resource);
}

// --- eVolume ----------------------------------------------------------------

ZELEVolumeSectionDescriptorReader::ZELEVolumeSectionDescriptorReader(ZELPackageReader* reader,
                                                                     uint32_t providerBits,
                                                                     ZELXMLElementBuilder* builder)
    : ZELSectionDescriptorReader(reader, providerBits, builder) {}

const ZELSectionDescriptorReader::Layout& ZELEVolumeSectionDescriptorReader::_layout() const {
    // The same bits as in the global layout, with another root name and prefix set. The free bit
    // 0x40 is used for Units in _startExtra.
    static const Layout layout{"Space", &kZELPrefixEVolume, 0x10, 0x20, 0x80, 0x100, 0x200, 0x400};
    return layout;
}

void ZELEVolumeSectionDescriptorReader::readRootAttributes(ZELAttributeList attributes) {
    if (!(m_bits & 0x0F))
        return;
    zelForEachFirstAttribute(attributes, kZELPrefixEVolume, {"name", "version", "plotOrder"},
                             [&](size_t which, const char* value) {
                                 // Index 0, 1 or 2 is matched with 0x01, 0x02 or 0x04.
                                 if (!(m_bits & (1u << which)))
                                     return;
                                 // The name is passed on as text and must leave before the number
                                 // parsing that the other two attributes share.
                                 if (which == 0) {
                                     acceptName(m_filter ? m_filter->acceptName(value) : value);
                                     return;
                                 }
                                 double v = zelParseDouble(value);
                                 if (which == 1)
                                     acceptVersion(m_filter ? m_filter->acceptVersion(v) : v);
                                 else
                                     acceptPlotOrder(m_filter ? m_filter->acceptPlotOrder(v) : v);
                             });
}

void ZELEVolumeSectionDescriptorReader::_startExtra(const char* local,
                                                    ZELAttributeList attributes) {
    // Handled like the eFolio paper: direct child of the root only, delivered at the start tag,
    // with the filter's result replacing the original.
    if (m_depth == 1 && (m_bits & 0x40) && zelStrEqual(local, "Units")) {
        ZELUnits* units = m_builder->buildUnits(attributes);
        if (m_filter)
            units = m_filter->acceptUnits(units);
        acceptUnits(units);
    }
}

void ZELEVolumeSectionDescriptorReader::_deliverProperty(ZELProperty* property) {
    deliverProperty(*this, m_filter, m_bits & _layout().properties, property);
}

void ZELEVolumeSectionDescriptorReader::_deliverResource(const char* local, ZELResource* resource) {
    deliverResource(*this, m_filter, m_bits, _layout(), local, resource);
}

} // namespace ZELToolkit
