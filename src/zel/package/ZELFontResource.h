#pragma once

#include "zel/package/ZELToolkitExport.h"

#include <cstdint>

#include "zel/package/ZELResource.h"

namespace ZELToolkit {

// An embedded font.
class ZELTOOLKIT_EXPORT ZELFontResource : public ZELResource {
public:
    // No enumerator has the value 0, and the same holds for CharacterCode, so both fields need a
    // named starting value.
    enum Privilege { kPreviewPrint = 1, kEditable = 2, kInstallable = 3, kNoEmbedding = 4 };
    enum CharacterCode { kUnicode = 1, kSymbol = 2, kGlyphIndex = 3 };

    explicit ZELFontResource(ZELPackageReader* reader);

    void parseAttributeList(ZELAttributeList attributes) override;
    void serializeXML(ZELXMLSerializer& serializer, int flags) override;

    int32_t request() const { return m_request; }
    Privilege privilege() const { return m_privilege; }
    CharacterCode characterCode() const { return m_characterCode; }
    const ZELCore::ZELString& logfontName() const { return m_logfontName; }
    const ZELCore::ZELString& canonicalName() const { return m_canonicalName; }

private:
    int32_t m_request = 0;
    // Without a recognised "privilege" attribute the font counts as not embeddable, the strictest
    // of the four.
    Privilege m_privilege = kNoEmbedding;
    CharacterCode m_characterCode = kUnicode;
    ZELCore::ZELString m_logfontName;
    ZELCore::ZELString m_canonicalName;
};

} // namespace ZELToolkit
