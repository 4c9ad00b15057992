#include "wide_text.h"

#include "../common/utf8_to_utf16.h"

namespace zelplatform {

bool utf8ToWide(std::string_view text, std::wstring& out) {
    std::u16string units;
    if (!utf8ToUtf16(text, units))
        return false;
    out = wideOf(units);
    return true;
}

bool wideToUtf8(std::wstring_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = char16_t(text[i]);
        if (c >= 0xD800 && c < 0xDC00) {
            if (i + 1 >= text.size())
                return false;
            const char32_t low = char16_t(text[i + 1]);
            if (low < 0xDC00 || low >= 0xE000)
                return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c < 0xE000) {
            return false;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return true;
}

}  // namespace zelplatform
