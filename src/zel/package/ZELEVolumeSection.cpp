/*
 * Builds model sections and stores what their descriptor delivers. The factory creates a section,
 * readDescriptor starts the parse with the section itself as the default reader, and the accept
 * methods take over the parsed values. Plain values go to ZELSection setters, properties and
 * resources into its containers, and units into m_units. Callers should go on with the pointer an
 * accept method returns, because acceptUnits deletes its argument.
 */
#include "zel/package/ZELEVolumeSection.h"

#include <new>

#include "zel/package/ZELFontResource.h"
#include "zel/package/ZELGraphicResource.h"
#include "zel/package/ZELInterface.h"
#include "zel/package/ZELProperty.h"
#include "zel/package/ZELUnits.h"
#include "zelcore/ZELException.h"

namespace ZELToolkit {

using ZELCore::ZELString;

const char16_t kZELEVolumeType[] = u"com.kestrane.zel.eVolume";

ZELSection* ZELEVolumeSection::Factory::build(const ZELString& name, const ZELString& title,
                                              ZELPackageReader* reader) {
    // With nothrow a failed allocation yields null, which is turned into ZELMemoryException below;
    // an exception from the constructor itself still passes through unchanged.
    auto* section = new (std::nothrow) ZELEVolumeSection(name, title, reader);
    if (!section)
        ZEL_THROW(ZELCore::ZELMemoryException, u"Failed to allocate new section",
                  "ZELToolkit::ZELEVolumeSection::Factory::build");
    return section;
}

ZELEVolumeSection::ZELEVolumeSection(const ZELString& name, const ZELString& title,
                                     ZELPackageReader* reader)
    : ZELSection(kZELEVolumeType, name, title, reader),
      ZELEVolumeSectionDescriptorReader(reader, kAllBits,
                                        static_cast<ZELXMLElementBuilder*>(this)) {}

ZELEVolumeSection::~ZELEVolumeSection() {
    delete m_units;
}

ZELInterface* ZELEVolumeSection::buildInterface() {
    // Repeated calls make new objects with the same objectId. ZELManifest::acceptInterface keeps
    // one interface per objectId and deletes a second one, so the caller must not hold on to what
    // it handed over there.
    auto* interface = new (std::nothrow) ZELInterface(
        ZELString(u"eVolume"), ZELString(kZELViewerAddress), ZELString(kZELEVolumeInterfaceId));
    if (!interface)
        ZEL_THROW(ZELCore::ZELMemoryException, u"Failed to allocate interface",
                  "ZELToolkit::ZELEVolumeSection::buildInterface");
    return interface;
}

ZELResource* ZELEVolumeSection::readDescriptor(ZELSectionDescriptorReader* reader) {
    // Null selects this section as the reader; a caller can pass another one to use in its place.
    return ZELSection::readDescriptor(reader ? reader : this);
}

const char* ZELEVolumeSection::acceptName(const char* name) {
    // The descriptor's name becomes the title. ZELManifest indexes by name(), so lookups do not go
    // by this text.
    setTitle(ZELString(name));
    return name;
}

double ZELEVolumeSection::acceptVersion(double version) {
    setVersion(version);
    return version;
}

double ZELEVolumeSection::acceptPlotOrder(double plotOrder) {
    setPlotOrder(plotOrder);
    return plotOrder;
}

ZELUnits* ZELEVolumeSection::acceptUnits(ZELUnits* units) {
    if (!units)
        return nullptr;
    // The copy is made before the argument is deleted, since it reads from it. The old m_units
    // goes last, so a failed allocation leaves the section with its former units.
    auto* copy = new (std::nothrow) ZELUnits(*units);
    delete units;
    if (!copy)
        ZEL_THROW(ZELCore::ZELMemoryException, u"Failed to allocate units",
                  "ZELToolkit::ZELEVolumeSection::acceptUnits");
    delete m_units;
    m_units = copy;
    return m_units;
}

ZELProperty* ZELEVolumeSection::acceptProperty(ZELProperty* property) {
    if (property)
        addProperty(property, true);
    return property;
}

ZELResource* ZELEVolumeSection::acceptResource(ZELResource* resource) {
    _adoptResource(resource);
    return resource;
}

ZELFontResource* ZELEVolumeSection::acceptFontResource(ZELFontResource* resource) {
    _adoptResource(resource);
    return resource;
}

ZELGraphicResource* ZELEVolumeSection::acceptGraphicResource(ZELGraphicResource* resource) {
    _adoptResource(resource);
    return resource;
}

ZELImageResource* ZELEVolumeSection::acceptImageResource(ZELImageResource* resource) {
    _adoptResource(resource);
    return resource;
}

} // namespace ZELToolkit
