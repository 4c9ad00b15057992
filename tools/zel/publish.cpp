// zel publish [--mail] [-o OUTPUT] [--gui] [--timeout SECONDS] DOCUMENT...

#include "cli.h"
#include "subcommands.h"

#include "zelcore/ZELString.h"
#include "zelplatform/file_state.h"
#include "zelplatform/ui.h"
#include "zelshell/publish.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace zeltool;

// Turns the command line into a publishing run of ZELShell. RunPublish checks the documents, makes
// their paths absolute, picks a user interface and passes it on in a PublishServices with a Report
// and a time limit. During the run, results and failures come back to the Report, which prints
// them, while save questions and messages go to the interface, which also leaves each message with
// the Report as the reason for a failure to come. The Report locks a mutex in each call, as
// several threads use it. Print jobs must be waited for before its final state is read.
constexpr const char* kName = "publish";

const char kHelp[] =
    "usage: zel publish [--mail] [-o OUTPUT] [--gui] [--timeout SECONDS] DOCUMENT...\n"
    "\n"
    "Publishes each DOCUMENT as a ZEL package beside it (DOC.zel, or DOC_1.zel\n"
    "and so on when that is taken) and prints the path of each package made.\n"
    "A document whose type has a print command is printed to the package\n"
    "printer, and the command waits until that printer has written the whole\n"
    "package. CAD drawings and 3D design documents are published by their\n"
    "applications. A ZEL package is taken as it is (with --mail).\n"
    "\n"
    "options:\n"
    "  --mail           hand the packages to the mail client (Publish and mail);\n"
    "                   a package is deleted once the client has sent or\n"
    "                   discarded the message, and kept when the client only\n"
    "                   took it over\n"
    "  -o FILE          the package to write (one DOCUMENT, without --mail)\n"
    "  --gui            ask with the desktop's save dialog, show messages as\n"
    "                   dialogs and open each package made\n"
    "  --timeout SECS   how long to wait for the package printer (default 300)\n"
    "  -h, --help       show this help\n";

// Empty text is answered apart, so the result does not depend on the pointer that an empty
// ZELString converts to.
std::u16string Wide(const std::string& text) {
    const ZELCore::ZELString s(text.c_str());
    return s.empty() ? std::u16string() : std::u16string(static_cast<const char16_t*>(s));
}

std::string Narrow(const std::u16string& text) {
    return text.empty() ? std::string() : ZELCore::ZELString(text.c_str()).toUTF8();
}

// What the run reports: one line per package made on standard output, one
// line per failure on standard error. Calls come from watcher threads too.
class Report : public ZELShell::PublishObserver {
public:
    // The message a route showed for a document, used as its failure's reason.
    void noteMessage(const std::u16string& text) {
        std::lock_guard<std::mutex> hold(lock_);
        // There is room for one message. If a second arrives before a failure took up the first,
        // the first is printed now instead of being lost: after messages A and B and then a
        // failure, A has its own line and B is the reason.
        if (!message_.empty())
            std::fprintf(stderr, "zel: %s\n", message_.c_str());
        message_ = Narrow(text);
        // Line breaks become spaces so that a failure stays on one line of standard error.
        for (char& c : message_)
            if (c == '\n' || c == '\r')
                c = ' ';
    }

    void packageMade(const std::u16string&, const std::u16string& package) override {
        std::lock_guard<std::mutex> hold(lock_);
        std::printf("%s\n", Narrow(package).c_str());
        // Standard output is buffered in blocks when it is a pipe; the flush lets a reader see
        // each path as soon as its package exists.
        std::fflush(stdout);
    }
    void publishFailed(const std::u16string& document, const std::string& reason) override {
        std::lock_guard<std::mutex> hold(lock_);
        failed_ = true;
        // A waiting message wins over the reason passed in. It is copied before it is cleared, and
        // cleared so that the next document's failure does not repeat it.
        const std::string shown = message_.empty() ? reason : message_;
        message_.clear();
        ReportFileError(Narrow(document), shown);
    }
    // Does not set failed_: a kept package alone leaves the exit code at success.
    void packageKept(const std::u16string& package) override {
        std::lock_guard<std::mutex> hold(lock_);
        ReportFileError(Narrow(package), "kept: the mail client may still read it");
    }
    // Messages that no failure took up, such as a file left out of a mail.
    void flushMessages() {
        std::lock_guard<std::mutex> hold(lock_);
        if (!message_.empty())
            std::fprintf(stderr, "zel: %s\n", message_.c_str());
        message_.clear();
    }
    // Takes the lock because a watcher thread may be setting the flag at the same moment.
    bool failed() {
        std::lock_guard<std::mutex> hold(lock_);
        return failed_;
    }

private:
    // Guards message_ and failed_, and is held while printing, so lines from different threads do
    // not interleave.
    std::mutex lock_;
    std::string message_;
    bool failed_ = false;
};

// Without --gui: the save dialog answers -o or the proposal, nothing is
// opened, and messages become the reason of the failure they belong to.
class QuietUserInterface : public zelplatform::UserInterface {
public:
    QuietUserInterface(std::shared_ptr<Report> report, std::u16string output)
        : report_(std::move(report)), output_(std::move(output)) {}
    // Answers at once and never asks. With -o the proposal is ignored and the absolute path built
    // in RunPublish is returned.
    bool chooseSaveFile(const std::u16string&, const std::u16string& proposal, std::u16string* chosen) override {
        *chosen = output_.empty() ? proposal : output_;
        return true;
    }
    void showMessage(const std::u16string& text) override { report_->noteMessage(text); }
    // Answers true although nothing is opened, so that the caller sees no failure to open.
    bool openWithRegisteredProgram(const std::u16string&) override { return true; }

private:
    std::shared_ptr<Report> report_;
    std::u16string output_;
};

// With --gui: the desktop's dialogs, and -o as the proposal's replacement.
class GuiUserInterface : public zelplatform::UserInterface {
public:
    GuiUserInterface(std::shared_ptr<Report> report, std::u16string output)
        : desktop_(zelplatform::createDialogUserInterface()), report_(std::move(report)), output_(std::move(output)) {}
    bool chooseSaveFile(const std::u16string& title, const std::u16string& proposal, std::u16string* chosen) override {
        // Here -o only changes what the dialog starts with; the name that counts is the one the
        // dialog puts in chosen.
        return desktop_->chooseSaveFile(title, output_.empty() ? proposal : output_, chosen);
    }
    void showMessage(const std::u16string& text) override {
        // Noted before the dialog is opened, so the text is already with the Report while the
        // dialog is up. It therefore reaches standard error as well as the desktop.
        report_->noteMessage(text);
        desktop_->showMessage(text);
    }
    bool openWithRegisteredProgram(const std::u16string& path) override {
        return desktop_->openWithRegisteredProgram(path);
    }

private:
    std::unique_ptr<zelplatform::UserInterface> desktop_;
    std::shared_ptr<Report> report_;
    std::u16string output_;
};

// Accepts plain digits, at most 7 of them. The largest value is then 9999999, which fits a 32-bit
// long, so strtol cannot overflow. "0000300" gives 300, while "", "+5", "1.5" and "0" are refused.
// For "0" the target has already been overwritten when false is returned, so a caller must not go
// on with it.
bool ParseSeconds(const std::string& text, long* seconds) {
    if (text.empty() || text.size() > 7)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    *seconds = std::strtol(text.c_str(), nullptr, 10);
    return *seconds > 0;
}

}  // namespace

int RunPublish(int argc, char** argv) {
    std::vector<std::string> documents;
    std::string output;
    bool mail = false;
    bool gui = false;
    long timeout = 300;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone "-" is taken as a document name, not as standard input, and has to exist as a
        // file like the others.
        if (optionsDone || arg.empty() || arg[0] != '-' || arg == "-") {
            documents.push_back(arg);
        } else if (arg == "--") {
            optionsDone = true;
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(kHelp, stdout);
            return kExitSuccess;
        } else if (arg == "--mail") {
            mail = true;
        } else if (arg == "--gui") {
            gui = true;
        } else if (arg == "-o" || arg == "--output") {
            if (i + 1 >= argc)
                return ReportUsageError(kName, arg + " needs a FILE");
            output = argv[++i];
            if (output.empty())
                return ReportUsageError(kName, "empty output name");
        } else if (arg == "--timeout") {
            // The range test comes first, so argv[i + 1] is read only when it is there. The index
            // moves on afterwards to step over the value.
            if (i + 1 >= argc || !ParseSeconds(argv[i + 1], &timeout))
                return ReportUsageError(kName, "--timeout needs a whole number of SECONDS above 0");
            ++i;
        } else {
            return ReportUsageError(kName, "unknown option '" + arg + "'");
        }
    }
    if (documents.empty())
        return ReportUsageError(kName, "expected at least one DOCUMENT");
    // One file name cannot serve several documents, and with --mail the name would have no use.
    if (!output.empty() && (mail || documents.size() != 1))
        return ReportUsageError(kName, "-o names the package of one DOCUMENT, without --mail");

    // Shared ownership: the user interface and the services each hold the Report too, so it lives
    // as long as the last of them.
    auto report = std::make_shared<Report>();
    std::vector<std::u16string> paths;
    for (const std::string& document : documents) {
        struct stat info {};
        // Runs for the whole list before anything is published, so one wrong name stops the
        // command without leaving some packages made. stat follows symbolic links; a folder is
        // refused with the same message as a missing file.
        if (::stat(document.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            ReportFileError(document, "no such file");
            return kExitFailure;
        }
        const std::string absolute = zelplatform::absolutePath(document);
        if (absolute.empty()) {
            ReportFileError(document, "the working folder cannot be read");
            return kExitFailure;
        }
        paths.push_back(Wide(absolute));
    }
    // Stays empty without -o, and that is how both interfaces know to use the proposal.
    std::u16string chosen;
    if (!output.empty()) {
        chosen = Wide(zelplatform::absolutePath(output));
        // The output name is not empty here, so an empty result can only mean that the path could
        // not be made absolute.
        if (chosen.empty()) {
            ReportFileError(output, "the working folder cannot be read");
            return kExitFailure;
        }
    }

    std::shared_ptr<zelplatform::UserInterface> ui;
    if (gui)
        ui = std::make_shared<GuiUserInterface>(report, chosen);
    else
        ui = std::make_shared<QuietUserInterface>(report, chosen);
    ZELShell::PublishServices services = ZELShell::DesktopPublishServices(ui);
    services.observer = report;
    services.watchLimit = std::chrono::seconds(timeout);

    // A document that cannot be published is a failure here, not a silent no-op.
    for (const std::u16string& path : paths)
        if (services.classify && services.classify(path) == 1) {
            ReportFileError(Narrow(path), "cannot be published: its type has no print command");
            return kExitFailure;
        }

    HRESULT result = S_OK;
    std::vector<std::u16string> outgoing;
    if (mail)
        result = ZELShell::PublishAndMailCommand(paths, outgoing, services);
    else
        result = ZELShell::PublishCommand(paths, services);
    // Printer-route jobs end with their watchers, not with this process.
    ZELShell::WaitForPrintJobs();
    // Has to follow the wait: a job that fails during it takes the waiting message as its reason,
    // and an earlier flush would print the two apart.
    report->flushMessages();
    // The general line is for a failed result that no publishFailed call explained. The result
    // does not say which document it concerns, so the first one is named.
    if (FAILED(result) && !report->failed())
        ReportFileError(documents.front(), "publishing failed");
    // Both signs are needed: a print job can fail after the command itself has returned success.
    return FAILED(result) || report->failed() ? kExitFailure : kExitSuccess;
}
