#include "wide_text.h"

#include "../common/utf16_to_utf8.h"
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
    const std::u16string units = utf16Of(text);
    if (hasLoneSurrogate(units))
        return false;
    out = utf16ToUtf8(units);
    return true;
}

}  // namespace zelplatform
