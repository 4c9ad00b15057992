/*
 * Builds eFolio sections and receives the contents of their descriptors. The section is both the
 * data holder and its own descriptor reader: readDescriptor starts the base class's reading, and
 * the accept methods store what they are handed in the section. Each accept method returns the
 * object or value to go on with, which for a paper is not the one passed in.
 */
#include "zel/package/ZELEFolioSection.h"

#include <new>

#include "zel/package/ZELFontResource.h"
#include "zel/package/ZELGraphicResource.h"
#include "zel/package/ZELInterface.h"
#include "zel/package/ZELPaper.h"
#include "zel/package/ZELProperty.h"
#include "zelcore/ZELException.h"

namespace ZELToolkit {

using ZELCore::ZELString;

const char16_t kZELEFolioType[] = u"com.kestrane.zel.eFolio";

// An allocation failure becomes an exception, so the result is never null.
ZELSection* ZELEFolioSection::Factory::build(const ZELString& name, const ZELString& title,
                                             ZELPackageReader* reader) {
    auto* section = new (std::nothrow) ZELEFolioSection(name, title, reader);
    if (!section)
        ZEL_THROW(ZELCore::ZELMemoryException, u"Failed to allocate new section",
                  "ZELToolkit::ZELEFolioSection::Factory::build");
    return section;
}

// The section base is set up first, then the descriptor reader, which is given this same object as
// its element builder.
ZELEFolioSection::ZELEFolioSection(const ZELString& name, const ZELString& title,
                                   ZELPackageReader* reader)
    : ZELSection(kZELEFolioType, name, title, reader),
      ZELEFolioSectionDescriptorReader(reader, kAllBits, static_cast<ZELXMLElementBuilder*>(this)) {}

ZELEFolioSection::~ZELEFolioSection() {
    // acceptPaper stores a copy belonging to the section, so it is freed here; without a paper
    // this deletes null, which does nothing.
    delete m_paper;
}

ZELInterface* ZELEFolioSection::buildInterface() {
    auto* interface = new (std::nothrow)
        ZELInterface(ZELString(u"eFolio"), ZELString(kZELViewerAddress), ZELString(kZELEFolioInterfaceId));
    if (!interface)
        ZEL_THROW(ZELCore::ZELMemoryException, u"Failed to allocate interface",
                  "ZELToolkit::ZELEFolioSection::buildInterface");
    return interface;
}

// Without a reader from the caller the section passes itself, so that the descriptor's values
// arrive in its own accept methods.
ZELResource* ZELEFolioSection::readDescriptor(ZELSectionDescriptorReader* reader) {
    return ZELSection::readDescriptor(reader ? reader : this);
}

const char* ZELEFolioSection::acceptName(const char* name) {
    // The name in the descriptor replaces the title given to the constructor.
    setTitle(ZELString(name));
    return name;
}

const char* ZELEFolioSection::acceptObjectId(const char* objectId) {
    setObjectId(ZELString(objectId));
    return objectId;
}

double ZELEFolioSection::acceptVersion(double version) {
    setVersion(version);
    return version;
}

double ZELEFolioSection::acceptPlotOrder(double plotOrder) {
    setPlotOrder(plotOrder);
    return plotOrder;
}

uint32_t ZELEFolioSection::acceptColor(uint32_t color) {
    m_color = color;
    return color;
}

// Takes over the paper passed in and answers with the section's own copy. Callers must go on with
// the returned pointer, because the argument is already deleted. Null leaves the present paper in
// place.
ZELPaper* ZELEFolioSection::acceptPaper(ZELPaper* paper) {
    if (!paper)
        return nullptr;
    auto* copy = new (std::nothrow) ZELPaper(*paper);
    // Deleted before the check so that it is not leaked when the allocation fails; the section
    // then still has its previous paper.
    delete paper;
    if (!copy)
        ZEL_THROW(ZELCore::ZELMemoryException, u"Failed to allocate paper",
                  "ZELToolkit::ZELEFolioSection::acceptPaper");
    // A second paper replaces the first, so pointers returned by earlier calls become invalid
    // here.
    delete m_paper;
    m_paper = copy;
    return m_paper;
}

ZELProperty* ZELEFolioSection::acceptProperty(ZELProperty* property) {
    if (property)
        addProperty(property, true);
    return property;
}

ZELResource* ZELEFolioSection::acceptResource(ZELResource* resource) {
    // The resource is handed to the section before it is returned, as in the three typed variants
    // below, so the caller gets back the same pointer.
    _adoptResource(resource);
    return resource;
}

ZELFontResource* ZELEFolioSection::acceptFontResource(ZELFontResource* resource) {
    _adoptResource(resource);
    return resource;
}

ZELGraphicResource* ZELEFolioSection::acceptGraphicResource(ZELGraphicResource* resource) {
    _adoptResource(resource);
    return resource;
}

ZELImageResource* ZELEFolioSection::acceptImageResource(ZELImageResource* resource) {
    _adoptResource(resource);
    return resource;
}

} // namespace ZELToolkit
