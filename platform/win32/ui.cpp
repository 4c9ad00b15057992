/*
 * Puts the system's save dialog, message box and shell open command behind the UserInterface
 * class. Strings are converted on the way in and out, and both create functions return the same
 * implementation.
 */
#include "zelplatform/ui.h"

#include "wide_text.h"

#include <windows.h>

#include <commdlg.h>
#include <shellapi.h>

#include <vector>

namespace zelplatform {

namespace {

class DesktopUserInterface : public UserInterface {
public:
    bool chooseSaveFile(const std::u16string& title, const std::u16string& proposal,
                        std::u16string* chosen) override {
        // A path of any length the dialog may answer with.
        std::vector<wchar_t> buffer(32768, L'\0');
        const std::wstring start = wideOf(proposal);
        // The closing zero needs a place as well: a proposal of 32767 characters fits, one of
        // 32768 does not.
        if (start.size() >= buffer.size())
            return false;
        std::copy(start.begin(), start.end(), buffer.begin());
        // Kept in a local variable because the dialog structure holds only a pointer to the text.
        const std::wstring caption = wideOf(title);
        OPENFILENAMEW dialog{};
        dialog.lStructSize = sizeof dialog;
        dialog.lpstrFile = buffer.data();
        dialog.nMaxFile = DWORD(buffer.size());
        dialog.lpstrTitle = caption.empty() ? nullptr : caption.c_str();
        // OFN_NOCHANGEDIR stops the dialog from moving the process's current folder, on which
        // relative paths depend.
        dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
        // Cancelling and a failing dialog both end here, and chosen stays untouched.
        if (!GetSaveFileNameW(&dialog))
            return false;
        if (chosen)
            *chosen = utf16Of(std::wstring_view(buffer.data()));
        return true;
    }

    void showMessage(const std::u16string& text) override {
        const std::wstring body = wideOf(text);
        // Owned by the window on top, as the file manager's own messages are.
        MessageBoxW(GetTopWindow(nullptr), body.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
    }

    bool openWithRegisteredProgram(const std::u16string& path) override {
        const std::wstring file = wideOf(path);
        const HINSTANCE result = ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        // The result is a number in the form of a handle: values above 32 mean success, while 2,
        // for a missing file, gives false.
        return reinterpret_cast<INT_PTR>(result) > 32;
    }
};

}  // namespace

std::unique_ptr<UserInterface> createDesktopUserInterface() {
    return std::make_unique<DesktopUserInterface>();
}

// The system's dialogs are the only ones here.
std::unique_ptr<UserInterface> createDialogUserInterface() { return createDesktopUserInterface(); }

}  // namespace zelplatform
