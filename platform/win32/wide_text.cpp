/*
 * Converts text between UTF-8, UTF-16 and the 8-bit code pages. The Unicode pair is strict and
 * fills `out` only on success. The code-page side sizes its buffer with one call and fills it with
 * a second; `ansiOf` then converts the bytes back to prove that nothing changed.
 */
#include "wide_text.h"

#include "../common/utf16_to_utf8.h"
#include "../common/utf8_to_utf16.h"

#include <windows.h>

#include <climits>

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

namespace {

int toAnsi(UINT page, DWORD flags, std::wstring_view text, char* out, int size, BOOL* usedDefault) {
    return WideCharToMultiByte(page, flags, text.data(), int(text.size()), out, size, nullptr, usedDefault);
}

// A code page can turn a character into another without reporting it, which only the way back
// shows. A different unit count settles the answer before anything is allocated.
bool convertsBack(UINT page, const std::string& ansi, std::wstring_view text) {
    const int n = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, ansi.data(), int(ansi.size()), nullptr, 0);
    if (n <= 0 || std::size_t(n) != text.size())
        return false;
    std::wstring back(std::size_t(n), L'\0');
    MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, ansi.data(), int(ansi.size()), &back[0], n);
    return back == text;
}

}  // namespace

AnsiText ansiOf(std::wstring_view text) { return ansiOf(text, GetACP()); }

AnsiText ansiOf(std::wstring_view text, unsigned codePage) {
    AnsiText out;
    if (text.empty())
        return out;
    // Set ahead of the checks, so each early return below reports a loss with empty text.
    out.lossy = true;
    // The system counts in int: this bound keeps the cast of the length in range and leaves room
    // for four bytes per unit.
    if (text.size() > std::size_t(INT_MAX / 4))
        return out;
    const UINT page = codePage;
    // The UTF-8 code page has every character, takes neither the best-fit
    // flag nor the default-character report, and refuses lone surrogates.
    const bool utf8 = page == CP_UTF8;
    DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* report = utf8 ? nullptr : &usedDefault;
    int n = toAnsi(page, flags, text, nullptr, 0, report);
    if (n <= 0 && GetLastError() == ERROR_INVALID_FLAGS) {
        // A code page that takes no flags: the round trip below decides.
        flags = 0;
        report = nullptr;
        n = toAnsi(page, flags, text, nullptr, 0, report);
    }
    if (n <= 0 || usedDefault)
        return out;
    std::string ansi(std::size_t(n), '\0');
    if (toAnsi(page, flags, text, &ansi[0], n, report) != n || usedDefault)
        return out;
    // A character the code page spells as another one names another file.
    if (!convertsBack(page, ansi, text))
        return out;
    out.text = std::move(ansi);
    out.lossy = false;
    return out;
}

std::string bestAnsiOf(std::wstring_view text) {
    if (text.empty() || text.size() > std::size_t(INT_MAX / 4))
        return std::string();
    // No flags and no report: best fits and default characters are accepted here.
    const int n = toAnsi(CP_ACP, 0, text, nullptr, 0, nullptr);
    if (n <= 0)
        return std::string();
    std::string ansi(std::size_t(n), '\0');
    if (toAnsi(CP_ACP, 0, text, &ansi[0], n, nullptr) != n)
        return std::string();
    return ansi;
}

}  // namespace zelplatform
