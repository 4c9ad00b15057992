#pragma once

#include <string>
#include <string_view>

namespace zelplatform {

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

// True when the text holds a lone surrogate, which UTF-8 cannot carry.
bool hasLoneSurrogate(std::u16string_view text);

}  // namespace zelplatform
