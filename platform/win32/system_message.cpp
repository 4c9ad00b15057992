/*
 * Looks up the system's text for an error code, and falls back to a form such as "error 5" when
 * there is none.
 */
#include "system_message.h"

#include "wide_text.h"

namespace zelplatform {

std::string systemMessage(DWORD code) {
    wchar_t* text = nullptr;
    // No arguments are supplied, so placeholders in the message must be left alone.
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::string out;
    if (text) {
        std::wstring_view view(text);
        // "Access is denied.\r\n" becomes "Access is denied".
        while (!view.empty() && (view.back() == L'\n' || view.back() == L'\r' || view.back() == L'.'))
            view.remove_suffix(1);
        wideToUtf8(view, out);
        LocalFree(text);
    }
    return out.empty() ? "error " + std::to_string(code) : out;
}

}  // namespace zelplatform
