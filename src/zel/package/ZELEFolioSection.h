#pragma once

#include "zel/package/ZELToolkitExport.h"

#include <cstdint>

#include "zel/package/ZELSection.h"
#include "zel/package/reader/ZELSectionDescriptorReader.h"

namespace ZELToolkit {

class ZELPaper;

extern ZELTOOLKIT_EXPORT const char16_t kZELEFolioType[];  // "com.kestrane.zel.eFolio"

// A sheet: a page with paper, color and its graphics. Reads its own
// descriptor ("Page").
class ZELTOOLKIT_EXPORT ZELEFolioSection : public ZELSection, public ZELEFolioSectionDescriptorReader {
public:
    class Factory : public ZELSection::Factory {
    public:
        Factory() : ZELSection::Factory(kZELEFolioType) {}
        using ZELSection::Factory::build;
        // This override would hide the base's other build overloads by name; the using declaration
        // above keeps them callable through this factory.
        ZELSection* build(const ZELCore::ZELString& name, const ZELCore::ZELString& title,
                          ZELPackageReader* reader) override;
    };

    ZELEFolioSection(const ZELCore::ZELString& name, const ZELCore::ZELString& title,
                     ZELPackageReader* reader);
    ~ZELEFolioSection() override;

    using ZELSection::buildInterface;
    ZELInterface* buildInterface() override;
    ZELResource* readDescriptor(ZELSectionDescriptorReader* reader) override;
    void serializeXML(ZELXMLSerializer& serializer, int flags) override;

    const char* acceptName(const char* name) override;
    const char* acceptObjectId(const char* objectId) override;
    double acceptVersion(double version) override;
    double acceptPlotOrder(double plotOrder) override;
    uint32_t acceptColor(uint32_t color) override;
    ZELPaper* acceptPaper(ZELPaper* paper) override;
    ZELProperty* acceptProperty(ZELProperty* property) override;
    ZELResource* acceptResource(ZELResource* resource) override;
    ZELFontResource* acceptFontResource(ZELFontResource* resource) override;
    ZELGraphicResource* acceptGraphicResource(ZELGraphicResource* resource) override;
    ZELImageResource* acceptImageResource(ZELImageResource* resource) override;

    const ZELPaper* paper() const { return m_paper; }
    uint32_t color() const { return m_color; }  // 0x00RRGGBB

private:
    // Starts out null, so callers of paper() have to cope with a sheet that has no paper yet.
    ZELPaper* m_paper = nullptr;
    // 0x00FF8000 is red 255, green 128, blue 0; the starting value 0 is black.
    uint32_t m_color = 0;
};

} // namespace ZELToolkit
