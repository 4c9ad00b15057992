#pragma once

#include <string>
#include <string_view>

namespace zelplatform {

// Strict UTF-8 to UTF-16: answers false on a malformed, overlong or
// surrogate sequence and on code points above U+10FFFF.
bool utf8ToUtf16(std::string_view text, std::u16string& out);

}  // namespace zelplatform
