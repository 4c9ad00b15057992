#pragma once

#include "zel/package/ZELToolkitExport.h"

#include <cstdint>

#include "zel/package/ZELResource.h"

namespace ZELToolkit {

// A page or model graphic placed in its section.
class ZELTOOLKIT_EXPORT ZELGraphicResource : public ZELResource {
public:
    // kNone has no matching attribute word; it means that no known orientation has been read.
    enum Orientation { kNone = 0, kInSync = 1, kDifferent = 2, kDecoupled = 3 };

    explicit ZELGraphicResource(ZELPackageReader* reader);

    void parseAttributeList(ZELAttributeList attributes) override;
    void serializeXML(ZELXMLSerializer& serializer, int flags) override;

    bool show() const { return m_show; }
    int32_t zOrder() const { return m_zOrder; }
    const double* clip() const { return m_clip; }             // 4 values
    const double* extents() const { return m_extents; }       // 4 values
    // Row r, column c, both counted from 0, is element r * 4 + c: row 3, column 0 is element 12.
    const double* transform() const { return m_transform; }   // 4x4, row by row
    int32_t effectiveResolution() const { return m_effectiveResolution; }
    const ZELCore::ZELString& author() const { return m_author; }
    const ZELCore::ZELString& description() const { return m_description; }
    const ZELCore::ZELString& creationTime() const { return m_creationTime; }
    const ZELCore::ZELString& modificationTime() const { return m_modificationTime; }
    Orientation orientation() const { return m_orientation; }

protected:
    // Protected so that subclasses can reuse the shared graphic attributes.
    void _writeGraphicAttributes(ZELXMLSerializer& serializer);
    void _parseGraphicAttributes(ZELAttributeList attributes);

    // Graphics are shown unless the "show" attribute says otherwise.
    bool m_show = true;
    int32_t m_zOrder = 0;
    double m_clip[4] = {0, 0, 0, 0};
    double m_extents[4] = {0, 0, 0, 0};
    // Identity matrix: elements 0, 5, 10 and 15 are 1, so a graphic without a transform is not
    // moved or scaled.
    double m_transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int32_t m_effectiveResolution = 0;
    ZELCore::ZELString m_author;
    ZELCore::ZELString m_description;
    ZELCore::ZELString m_creationTime;
    ZELCore::ZELString m_modificationTime;
    Orientation m_orientation = kNone;
};

// A raster image, possibly scanned.
class ZELTOOLKIT_EXPORT ZELImageResource : public ZELGraphicResource {
public:
    explicit ZELImageResource(ZELPackageReader* reader);

    void parseAttributeList(ZELAttributeList attributes) override;
    void serializeXML(ZELXMLSerializer& serializer, int flags) override;

    bool scanned() const { return m_scanned; }
    bool invertColors() const { return m_invertColors; }
    uint8_t colorDepth() const { return m_colorDepth; }
    int32_t scannedResolution() const { return m_scannedResolution; }
    const double* originalExtents() const { return m_originalExtents; }  // 4 values

private:
    bool m_scanned = false;
    bool m_invertColors = false;
    // Bits per pixel, limited to 0 through 255 when parsed; 0 is also the value when none was
    // given.
    uint8_t m_colorDepth = 0;
    int32_t m_scannedResolution = 0;
    double m_originalExtents[4] = {0, 0, 0, 0};
};

} // namespace ZELToolkit
