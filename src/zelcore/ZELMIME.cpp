/*
 * Answers the file extension for a MIME type from a static table, indexed by type in a skip list
 * on the first real lookup. Null and empty types are turned away before the index is touched.
 */
#include "zelcore/ZELMIME.h"

#include "zelcore/ZELKeySkipLists.h"

namespace ZELCore {

namespace {

struct MimeEntry {
    const char16_t* extension;
    const char16_t* mimeType;
};

// Lookups go by the second column, so an extension may repeat, as "zel" does for three types,
// while each type appears once to keep its answer unambiguous. The index is filled by looping over
// the table, so a new row needs no other change.
const MimeEntry kTable[] = {
    {u"zel", u"model/vnd.zel"},     {u"zel", u"application/x-zel"},
    {u"zel", u"drawing/x-zel"},     {u"g2d", u"application/x-g2d"},
    {u"g3d", u"application/x-g3d"}, {u"qsd", u"application/x-qsd"},
    {u"pia", u"application/x-krd-state"},
    {u"bmp", u"image/bmp"},         {u"cals", u"image/cals"},
    {u"flc", u"image/flic"},        {u"gif", u"image/gif"},
    {u"ig4", u"image/ig4"},         {u"jpg", u"image/jpeg"},
    {u"pcx", u"image/pcx"},         {u"pct", u"image/pict"},
    {u"png", u"image/png"},         {u"rlc", u"image/rlc"},
    {u"tga", u"image/targa"},       {u"tif", u"image/tiff"},
    {u"txt", u"text/plain"},        {u"xml", u"text/xml"},
    {u"ef_", u"application/x-font"},
};

// Built once, on first use, and kept until the process ends. The keys and
// values point to the static table.
class MimeTable {
public:
    MimeTable() {
        for (const MimeEntry& entry : kTable)
            m_byType.insert(entry.mimeType, entry.extension, true);
    }
    const char16_t* extension(const char16_t* mimeType) {
        // The list answers a pointer to the stored value, hence the double pointer; "image/jpeg"
        // leads to "jpg".
        const char16_t** found = m_byType.find(mimeType);
        return found ? *found : nullptr;
    }

private:
    ZELWCharKeySkipList<const char16_t*> m_byType;
};

} // namespace

const char16_t* ZELMIME::extension(const char16_t* mimeType) {
    if (!mimeType || !*mimeType)
        return nullptr;
    static MimeTable table;
    return table.extension(mimeType);
}

} // namespace ZELCore
