#pragma once

// Text between the layer's UTF-8 and UTF-16 strings and the wide strings
// the system's functions take. wchar_t holds one UTF-16 unit here; every
// conversion of the backend goes through these.

#include <string>
#include <string_view>

static_assert(sizeof(wchar_t) == 2, "wide characters are UTF-16 units");
static_assert(sizeof(char16_t) == sizeof(wchar_t), "UTF-16 units pass as wide characters");

namespace zelplatform {

// Strict: false for malformed UTF-8 (a name that does not convert names
// no file) and for unpaired surrogates.
bool utf8ToWide(std::string_view text, std::wstring& out);
bool wideToUtf8(std::wstring_view text, std::string& out);

inline std::wstring wideOf(const std::u16string& text) {
    return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}
inline std::u16string utf16Of(std::wstring_view text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.data()), text.size());
}

}  // namespace zelplatform

namespace zelplatform {

// 8-bit text in the process's ANSI code page, for the interfaces that take
// nothing else. `lossy` is set when a character has no form of its own in
// the code page (a best fit or the default character would stand for it);
// the text is then empty.
struct AnsiText {
    std::string text;
    bool lossy = false;
};
AnsiText ansiOf(std::wstring_view text);
// The same in the code page `codePage`.
AnsiText ansiOf(std::wstring_view text, unsigned codePage);

// The code page's best form of `text`, with stand-ins where it has none:
// for texts that are only read, never for names.
std::string bestAnsiOf(std::wstring_view text);

}  // namespace zelplatform
