/*
 * Asks for a save path, shows messages and opens files by running desktop programs and reading
 * their exit status and output. Two implementations share the helpers: one runs zenity for the
 * file dialog and writes messages to standard error, the other picks zenity or kdialog once, when
 * constructed, and keeps that choice. Text is UTF-16 at the interface and UTF-8 on the command
 * lines.
 */
#include "zelplatform/ui.h"

#include "zelplatform/process.h"

#include "../common/utf16_to_utf8.h"
#include "../common/utf8_to_utf16.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace zelplatform {

namespace {

std::string toUtf8(const std::u16string& text) { return utf16ToUtf8(text); }

// Runs a dialog program; answers its exit status (-1 when it could not
// run) and what it printed.
int run(const std::vector<std::string>& arguments, std::string* output) {
    ProcessRequest request;
    request.arguments = arguments;
    // Output is captured only for a caller that wants it; the others pass null.
    request.captureOutput = output != nullptr;
    const ProcessResult result = createProcessRunner()->run(request);
    if (output)
        *output = result.standardOutput;
    return result.state == ProcessResult::State::kExited ? result.exitStatus : -1;
}

// Turns a dialog's answer into a path. The program ends its line with a newline, so "/a/b\n"
// becomes "/a/b". A nonzero status, an empty answer or text that does not convert gives false and
// leaves *chosen alone.
bool chosenPath(int status, std::string path, std::u16string* chosen) {
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
        path.pop_back();
    if (status != 0 || path.empty())
        return false;
    std::u16string wide;
    if (!utf8ToUtf16(path, wide))
        return false;
    // A caller may pass null to learn only whether a path was chosen.
    if (chosen)
        *chosen = wide;
    return true;
}

bool openFile(const std::u16string& path) {
    std::string file = toUtf8(path);
    // A name starting with '-' would read as an option.
    if (!file.empty() && file[0] == '-')
        file = "./" + file;
    return run({"xdg-open", file}, nullptr) == 0;
}

class DesktopUserInterface : public UserInterface {
public:
    bool chooseSaveFile(const std::u16string& title, const std::u16string& proposal,
                        std::u16string* chosen) override {
        std::string path;
        const int status = run({"zenity", "--file-selection", "--save", "--confirm-overwrite",
                                "--title=" + toUtf8(title), "--filename=" + toUtf8(proposal)},
                               &path);
        return chosenPath(status, path, chosen);
    }

    void showMessage(const std::u16string& text) override {
        std::fprintf(stderr, "%s\n", toUtf8(text).c_str());
    }

    bool openWithRegisteredProgram(const std::u16string& path) override { return openFile(path); }
};

enum class DialogKit { kZenity, kKdialog, kNone };

DialogKit chooseDialogKit() {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    // XDG_CURRENT_DESKTOP can list several names, hence the substring search. KDE_FULL_SESSION
    // counts as soon as it is set, whatever its value.
    const bool kde = (desktop && std::strstr(desktop, "KDE")) || std::getenv("KDE_FULL_SESSION");
    const bool zenity = programIsAvailable("zenity");
    const bool kdialog = programIsAvailable("kdialog");
    // kdialog wins on KDE or when it is the only one. With both installed elsewhere zenity is
    // used, as it is on KDE without kdialog.
    if (kdialog && (kde || !zenity))
        return DialogKit::kKdialog;
    if (zenity)
        return DialogKit::kZenity;
    return DialogKit::kNone;
}

class DialogUserInterface : public UserInterface {
public:
    DialogUserInterface() : kit_(chooseDialogKit()) {}

    bool chooseSaveFile(const std::u16string& title, const std::u16string& proposal,
                        std::u16string* chosen) override {
        std::string path;
        // With no kit nothing runs, so the -1 stays and chosenPath answers false, the same as a
        // cancelled dialog.
        int status = -1;
        if (kit_ == DialogKit::kZenity)
            status = run({"zenity", "--file-selection", "--save", "--confirm-overwrite", "--title=" + toUtf8(title),
                          "--filename=" + toUtf8(proposal)},
                         &path);
        else if (kit_ == DialogKit::kKdialog)
            status = run({"kdialog", "--title", toUtf8(title), "--getsavefilename", toUtf8(proposal)}, &path);
        return chosenPath(status, path, chosen);
    }

    void showMessage(const std::u16string& text) override {
        const std::string message = toUtf8(text);
        int status = -1;
        // No markup: a path in the text is shown as it is.
        if (kit_ == DialogKit::kZenity)
            status = run({"zenity", "--warning", "--no-markup", "--text=" + message}, nullptr);
        else if (kit_ == DialogKit::kKdialog)
            status = run({"kdialog", "--sorry", message}, nullptr);
        // A negative status means the dialog did not run to its exit, so the text goes to standard
        // error instead of being lost. A nonzero exit does not repeat it there.
        if (status < 0 || kit_ == DialogKit::kNone)
            std::fprintf(stderr, "%s\n", message.c_str());
    }

    bool openWithRegisteredProgram(const std::u16string& path) override { return openFile(path); }

private:
    DialogKit kit_;
};

}  // namespace

std::unique_ptr<UserInterface> createDesktopUserInterface() {
    return std::make_unique<DesktopUserInterface>();
}

std::unique_ptr<UserInterface> createDialogUserInterface() { return std::make_unique<DialogUserInterface>(); }

}  // namespace zelplatform
