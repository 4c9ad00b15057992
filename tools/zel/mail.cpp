// zel mail [--gui] PACKAGE...: the Mail packages command of the context
// menu, through the desktop's mail client.

#include "cli.h"
#include "subcommands.h"
#include "wide_text.h"

#include "zelplatform/mail.h"
#include "zelplatform/process.h"
#include "zelplatform/ui.h"
#include "zelshell/classify.h"
#include "zelshell/mail.h"
#include "zelshell/resource_ids.h"
#include "zelshell/shell_resources.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace zeltool;

// Hands packages to the desktop mail client as attachments of a new message. RunMail checks the
// names and then the files, and turns them into absolute wide paths before it creates the client,
// so one bad argument stops the run with nothing handed over. SendPackagesByMail then does the
// work through the client and a user interface, which is either dialogs or ConsoleMessages, and
// its outcome decides the exit status.
constexpr const char* kName = "mail";

const char kHelp[] =
    "usage: zel mail [--gui] [--] PACKAGE...\n"
    "\n"
    "Opens a new message in the mail client with the packages attached,\n"
    "the subject taken from the first one's name and no recipients; you\n"
    "finish and send it there. Names with commas, quotes, backslashes or\n"
    "control characters go as plainly named copies. Nothing is deleted.\n"
    "Exit 1 when there is no mail client.\n"
    "\n"
    "options:\n"
    "  --gui        show messages as desktop dialogs (file-manager actions)\n"
    "  -h, --help   show this help\n";

// Messages as lines on standard error, for a terminal.
class ConsoleMessages : public zelplatform::UserInterface {
public:
    // A terminal run has no file chooser, so this returns false without touching the output
    // string.
    bool chooseSaveFile(const std::u16string&, const std::u16string&, std::u16string*) override { return false; }
    void showMessage(const std::u16string& text) override { std::fprintf(stderr, "zel: %s\n", Narrow(text).c_str()); }
    bool openWithRegisteredProgram(const std::u16string&) override { return false; }
};

// Uses stat, which follows symbolic links: a link to a package passes, while a directory named
// "x.zel", a dangling link or an unreadable path fails.
bool IsRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

int RunMail(int argc, char** argv) {
    std::vector<std::string> packages;
    bool gui = false;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsDone || arg.empty() || arg[0] != '-') {
            packages.push_back(arg);
        } else if (arg == "--") {
            optionsDone = true;
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(kHelp, stdout);
            return kExitSuccess;
        } else if (arg == "--gui") {
            gui = true;
        } else {
            return ReportUsageError(kName, "unknown option '" + arg + "'");
        }
    }
    // Judges the name alone, ignoring case, so "A.ZEL" passes. It runs over all the names before
    // the file system is looked at, which makes a wrong suffix a usage error even when the file is
    // missing too.
    for (const std::string& p : packages)
        if (!EndsWithIgnoringCase(p, ".zel"))
            return ReportUsageError(kName, "'" + p + "' is not a package (.zel)");

    // Both choices are held through the base interface, so the code below works the same for
    // dialogs and for the terminal.
    std::unique_ptr<zelplatform::UserInterface> ui =
        gui ? zelplatform::createDialogUserInterface() : std::make_unique<ConsoleMessages>();
    auto resources = ZELShell::LoadShellResources();
    std::vector<std::u16string> paths;
    // Errors quote the path as the user typed it, while the absolute form is what goes to the mail
    // code. The first path that is not a regular file ends the run.
    for (const std::string& p : packages) {
        const std::string absolute = AbsolutePath(p);
        if (!IsRegularFile(absolute)) {
            ReportFileError(p, "no such file");
            return kExitFailure;
        }
        paths.push_back(Wide(absolute));
    }
    // The client is built on a reference to the runner, so the runner is declared first and
    // destroyed last.
    auto runner = zelplatform::createProcessRunner();
    auto client = zelplatform::createDesktopMailClient(*runner);
    const zelplatform::MailOutcome outcome =
        ZELShell::SendPackagesByMail(paths, nullptr, *client, *ui, resources.get());
    switch (outcome) {
    // A message the user cancels is not an error: it exits with success, just like one that was
    // finished or handed over.
    case zelplatform::MailOutcome::kFinished:
    case zelplatform::MailOutcome::kCancelled:
    case zelplatform::MailOutcome::kHandedOver:
        return kExitSuccess;
    case zelplatform::MailOutcome::kNoClient: {
        // The resources pointer may be null, in which case the text is empty and the dialog below
        // is skipped. The plain error line is reported either way.
        const std::u16string text = resources ? resources->loadString(ZELShell::kStringNoMailClient) : u"";
        if (gui && !text.empty())
            ui->showMessage(text);
        ReportFileError(packages[0], "no mail client is set up (xdg-email found none)");
        return kExitFailure;
    }
    // Leaves the switch for the shared failure exit at the end of the function.
    case zelplatform::MailOutcome::kFailed:
        break;
    }
    // By now there is one path per package, so this test also guarantees that packages[0] exists.
    if (!paths.empty())
        ReportFileError(packages[0], "the packages could not be handed to the mail client");
    return kExitFailure;
}
