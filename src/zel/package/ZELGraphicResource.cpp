/*
 * Reads the attributes of graphics and images in layers. An image first lets ZELGraphicResource
 * parse the list, which in turn first calls ZELResource, and then goes over the same list for its
 * own names. Numbers, flags and lists are converted on the way, while the author, description and
 * times are kept as text.
 */
#include "zel/package/ZELGraphicResource.h"

#include "zel/package/ZELAttributes.h"
#include "zelcore/ZELException.h"

namespace ZELToolkit {

ZELGraphicResource::ZELGraphicResource(ZELPackageReader* reader) : ZELResource(reader) {}

void ZELGraphicResource::parseAttributeList(ZELAttributeList attributes) {
    ZELResource::parseAttributeList(attributes);
    _parseGraphicAttributes(attributes);
}

void ZELGraphicResource::_parseGraphicAttributes(ZELAttributeList attributes) {
    // The position of a name selects its case, so "orientation", the eleventh name, is case 10. A
    // name added in the middle would shift the cases after it.
    zelForEachFirstAttribute(
        attributes, kZELPrefixAll,
        {"show", "zOrder", "clip", "extents", "transform", "effectiveResolution", "author",
         "description", "creationTime", "modificationTime", "orientation"},
        [&](size_t which, const char* value) {
            switch (which) {
            case 0: m_show = zelParseBool(value); break;
            case 1: m_zOrder = zelParseInt(value); break;
            // The last argument is the length of the target array and has to match its
            // declaration: 4 for the rectangles, 16 for the matrix.
            case 2: zelParseDoubleList(value, m_clip, 4); break;
            case 3: zelParseDoubleList(value, m_extents, 4); break;
            case 4: zelParseDoubleList(value, m_transform, 16); break;
            case 5: m_effectiveResolution = zelParseInt(value); break;
            case 6: m_author = value; break;
            case 7: m_description = value; break;
            case 8: m_creationTime = value; break;
            case 9: m_modificationTime = value; break;
            case 10:
                // An unrecognised word leaves the orientation unchanged, which is kNone on a new
                // graphic.
                if (zelStrEqual(value, "alwaysInSync"))
                    m_orientation = kInSync;
                else if (zelStrEqual(value, "alwaysDifferent"))
                    m_orientation = kDifferent;
                else if (zelStrEqual(value, "decoupled"))
                    m_orientation = kDecoupled;
                break;
            }
        });
}

ZELImageResource::ZELImageResource(ZELPackageReader* reader) : ZELGraphicResource(reader) {}

void ZELImageResource::parseAttributeList(ZELAttributeList attributes) {
    // Must stay, as the names below cover just what an image adds; without this call its zOrder,
    // extents and transform would keep their defaults.
    ZELGraphicResource::parseAttributeList(attributes);
    zelForEachFirstAttribute(
        attributes, kZELPrefixAll,
        {"scanned", "invertColors", "colorDepth", "scannedResolution", "originalExtents"},
        [&](size_t which, const char* value) {
            switch (which) {
            case 0: m_scanned = zelParseBool(value); break;
            case 1: m_invertColors = zelParseBool(value); break;
            case 2: {
                // Stored as written (bits per pixel), clamped to the field.
                int32_t depth = zelParseInt(value);
                // 24 stays 24, -1 becomes 0 and 300 becomes 255; a bare cast would turn 300 into
                // 44.
                m_colorDepth = static_cast<uint8_t>(depth < 0 ? 0 : depth > 255 ? 255 : depth);
                break;
            }
            case 3: m_scannedResolution = zelParseInt(value); break;
            case 4: zelParseDoubleList(value, m_originalExtents, 4); break;
            }
        });
}

} // namespace ZELToolkit
