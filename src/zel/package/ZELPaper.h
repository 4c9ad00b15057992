#pragma once

#include "zel/package/ZELToolkitExport.h"

#include <cstdint>

#include "zel/package/ZELXMLBuildable.h"
#include "zel/package/ZELXMLSerializable.h"

namespace ZELToolkit {

// The sheet of an eFolio page: size, color, clip and units.
class ZELTOOLKIT_EXPORT ZELPaper : public ZELXMLBuildable, public ZELXMLSerializable {
public:
    // kUnset separates a sheet whose units were not recognized from one in millimeters, which has
    // the value 0.
    enum Units { kMillimeters = 0, kInches = 1, kUnset = 2 };

    ZELPaper() = default;
    ZELPaper(const ZELPaper& other) = default;
    ZELPaper& operator=(const ZELPaper& other) = default;

    void parseAttributeList(ZELAttributeList attributes) override;
    void serializeXML(ZELXMLSerializer& serializer, int flags) override;

    bool show() const { return m_show; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    uint32_t color() const { return m_color; }  // 0x00RRGGBB
    // Points into this object, so the pointer must not be used after the paper is gone.
    const double* clip() const { return m_clip; }  // four values
    Units units() const { return m_units; }

private:
    bool m_show = false;
    double m_width = 0;
    double m_height = 0;
    uint32_t m_color = 0xFFFFFF;
    double m_clip[4] = {0, 0, 0, 0};
    Units m_units = kUnset;
};

} // namespace ZELToolkit
