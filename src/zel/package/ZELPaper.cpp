/*
 * Fills a sheet description from element attributes: the position of a matched name in a fixed
 * list selects the member and the conversion, and a member whose attribute is absent keeps its
 * value.
 */
#include "zel/package/ZELPaper.h"

#include "zel/package/ZELAttributes.h"
#include "zelcore/ZELException.h"

namespace ZELToolkit {

void ZELPaper::parseAttributeList(ZELAttributeList attributes) {
    if (!attributes)
        ZEL_THROW(ZELCore::ZELInvalidArgumentException, u"No attributes provided",
                  "ZELToolkit::ZELPaper::parseAttributeList");
    zelForEachFirstAttribute(
        attributes, kZELPrefixEFolio, {"show", "units", "width", "height", "color", "clip"},
        [&](size_t which, const char* value) {
            // The cases follow the order of the name list, so the two must change together; "clip"
            // is 5.
            switch (which) {
            case 0: m_show = zelParseBool(value); break;
            case 1:
                // Only the first letter counts: "in" gives kInches, "mm" gives kMillimeters, and
                // other text, even empty, leaves m_units as it was.
                if (value[0] == 'I' || value[0] == 'i')
                    m_units = kInches;
                else if (value[0] == 'M' || value[0] == 'm')
                    m_units = kMillimeters;
                break;
            case 2: m_width = zelParseDouble(value); break;
            case 3: m_height = zelParseDouble(value); break;
            case 4: m_color = zelParseColor(value); break;
            case 5: zelParseDoubleList(value, m_clip, 4); break;
            }
        });
}

} // namespace ZELToolkit
