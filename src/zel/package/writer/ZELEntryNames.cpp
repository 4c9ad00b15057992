/*
 * Keeps the set of entry names in use, comparing them as UTF-8 with one kind of separator.
 */
#include "zel/package/writer/ZELEntryNames.h"

#include <algorithm>

namespace ZELToolkit {

using ZELCore::ZELString;

// reserve() does not call this, so callers must check each part themselves before joining parts
// into a name.
bool ZELEntryNames::isComponent(const ZELString& text) {
    if (text.empty() || text == u"." || text == u"..")
        return false;
    const char16_t* p = text;
    for (uint32_t i = 0; i < text.chars(); ++i) {
        const char16_t c = p[i];
        if (c < 0x20 || c == 0x7F || c == u'\\' || c == u'/' || c == u':')
            return false;
    }
    return true;
}

std::string ZELEntryNames::_key(const ZELString& name) {
    // The reader treats '/' and '\' alike, so the key does too.
    std::string key = name.toUTF8();
    // Makes "a/b" and "a\b" the same key, so the second is refused once the first is taken.
    std::replace(key.begin(), key.end(), '/', '\\');
    return key;
}

bool ZELEntryNames::available(const ZELString& name) const {
    if (name.empty())
        return false;
    const std::string key = _key(name);
    // The limit counts UTF-8 bytes, not characters: 128 two-byte characters make 256 bytes and are
    // refused.
    return key.size() <= kMaxNameBytes && m_taken.count(key) == 0;
}

bool ZELEntryNames::reserve(const ZELString& name) {
    if (!available(name))
        return false;
    m_taken.insert(_key(name));
    return true;
}

bool ZELEntryNames::contains(const ZELString& name) const {
    return m_taken.count(_key(name)) != 0;
}

} // namespace ZELToolkit
