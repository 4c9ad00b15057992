/*
 * Fills an embedded font's fields from its XML attributes, after ZELResource has taken its own
 * from the same list.
 */
#include "zel/package/ZELFontResource.h"

#include "zel/package/ZELAttributes.h"

namespace ZELToolkit {

ZELFontResource::ZELFontResource(ZELPackageReader* reader) : ZELResource(reader) {}

void ZELFontResource::parseAttributeList(ZELAttributeList attributes) {
    ZELResource::parseAttributeList(attributes);
    // The which argument is the position in the name list, so the names and the case numbers must
    // be changed together: "logfontName" is at position 3 and lands in case 3.
    zelForEachFirstAttribute(
        attributes, kZELPrefixAll,
        {"request", "privilege", "characterCode", "logfontName", "canonicalName"},
        [&](size_t which, const char* value) {
            switch (which) {
            case 0: m_request = zelParseInt(value); break;
            case 1:
                // Text that matches none of the four words leaves the privilege as it was, which
                // is kNoEmbedding on a new object.
                if (zelStrEqual(value, "previewPrint"))
                    m_privilege = kPreviewPrint;
                else if (zelStrEqual(value, "editable"))
                    m_privilege = kEditable;
                else if (zelStrEqual(value, "installable"))
                    m_privilege = kInstallable;
                else if (zelStrEqual(value, "noEmbedding"))
                    m_privilege = kNoEmbedding;
                break;
            case 2:
                // An unknown word keeps the earlier code here too, so a new font stays at
                // kUnicode; "glyphIdx" gives kGlyphIndex.
                if (zelStrEqual(value, "unicode"))
                    m_characterCode = kUnicode;
                else if (zelStrEqual(value, "symbol"))
                    m_characterCode = kSymbol;
                else if (zelStrEqual(value, "glyphIdx"))
                    m_characterCode = kGlyphIndex;
                break;
            case 3: m_logfontName = value; break;
            case 4: m_canonicalName = value; break;
            }
        });
}

} // namespace ZELToolkit
