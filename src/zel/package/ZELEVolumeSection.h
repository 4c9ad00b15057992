#pragma once

#include "zel/package/ZELToolkitExport.h"

#include "zel/package/ZELSection.h"
#include "zel/package/reader/ZELSectionDescriptorReader.h"

namespace ZELToolkit {

class ZELUnits;

extern ZELTOOLKIT_EXPORT const char16_t kZELEVolumeType[];  // "com.kestrane.zel.eVolume"

// A model: a space with its unit system and graphics. Reads its own
// descriptor ("Space").
class ZELTOOLKIT_EXPORT ZELEVolumeSection : public ZELSection, public ZELEVolumeSectionDescriptorReader {
public:
    class Factory : public ZELSection::Factory {
    public:
        Factory() : ZELSection::Factory(kZELEVolumeType) {}
        using ZELSection::Factory::build;
        ZELSection* build(const ZELCore::ZELString& name, const ZELCore::ZELString& title,
                          ZELPackageReader* reader) override;
    };

    ZELEVolumeSection(const ZELCore::ZELString& name, const ZELCore::ZELString& title,
                      ZELPackageReader* reader);
    ~ZELEVolumeSection() override;

    using ZELSection::buildInterface;
    ZELInterface* buildInterface() override;
    ZELResource* readDescriptor(ZELSectionDescriptorReader* reader) override;
    void serializeXML(ZELXMLSerializer& serializer, int flags) override;

    const char* acceptName(const char* name) override;
    double acceptVersion(double version) override;
    double acceptPlotOrder(double plotOrder) override;
    // Consumes the argument: it is deleted and a pointer to the section's own copy is returned.
    // Null is ignored and leaves earlier units in place.
    ZELUnits* acceptUnits(ZELUnits* units) override;
    ZELProperty* acceptProperty(ZELProperty* property) override;
    ZELResource* acceptResource(ZELResource* resource) override;
    ZELFontResource* acceptFontResource(ZELFontResource* resource) override;
    ZELGraphicResource* acceptGraphicResource(ZELGraphicResource* resource) override;
    ZELImageResource* acceptImageResource(ZELImageResource* resource) override;

    // Null until units have been accepted. The section keeps ownership, and a later acceptUnits
    // invalidates the pointer.
    const ZELUnits* units() const { return m_units; }

private:
    ZELUnits* m_units = nullptr;
};

} // namespace ZELToolkit
