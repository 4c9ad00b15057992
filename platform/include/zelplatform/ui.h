#pragma once

// What the shell extension asks of the desktop: a save dialog, message
// boxes and opening a file with the program registered for it.

#include <memory>
#include <string>

namespace zelplatform {

class UserInterface {
public:
    virtual ~UserInterface() = default;

    // The save dialog, with no owner window, starting at `proposal`. False
    // when the user cancels; otherwise `chosen` holds the path.
    virtual bool chooseSaveFile(const std::u16string& title, const std::u16string& proposal,
                                std::u16string* chosen) = 0;
    // A message box with the exclamation icon and no caption.
    virtual void showMessage(const std::u16string& text) = 0;
    // Opens the file with its registered program; false when that could not
    // be started.
    virtual bool openWithRegisteredProgram(const std::u16string& path) = 0;
};

// The desktop's own: the save dialog runs the desktop's file chooser where
// there is one (and counts as cancelled where there is none), messages go
// to standard error, and "xdg-open" opens files.
std::unique_ptr<UserInterface> createDesktopUserInterface();

// The file-manager actions' own: the save dialog and messages as desktop
// dialogs, through kdialog in a KDE session (or where zenity is missing)
// and zenity elsewhere; with neither installed, messages go to standard
// error and the save dialog counts as cancelled. Opening files as above.
std::unique_ptr<UserInterface> createDialogUserInterface();

}  // namespace zelplatform
