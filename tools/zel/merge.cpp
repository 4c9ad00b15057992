// zel merge -o OUTPUT [--quiet] [--json] INPUT...
// zel merge --gui INPUT...

#include "cli.h"
#include "image_describe.h"
#include "subcommands.h"

#include "zelplatform/output_files.h"
#include "zelshell/merge.h"
#include "zelshell/shell_resources.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace zeltool;

// Runs the merge command along one of two routes. Without --gui, RunMerge hands the inputs and the
// output name to MergePackageFiles together with a ConsoleObserver, which shows progress and notes
// on standard error while the merge runs and counts the global sections left behind. The outcome
// then decides the message and the exit code, and the summary goes to standard output. With --gui,
// RunMergeDialog makes the inputs absolute and leaves the choice of output to RunMergeCommand.
constexpr const char* kName = "merge";

const char kHelp[] =
    "usage: zel merge -o OUTPUT [--quiet] [--json] INPUT...\n"
    "       zel merge --gui INPUT...\n"
    "\n"
    "Merges the sections of the INPUT packages, in order, into one new\n"
    "package OUTPUT ('.zel' is added when it has no extension). Global\n"
    "sections are not carried. OUTPUT is replaced only when the merge\n"
    "succeeds, and never when it is one of the inputs.\n"
    "\n"
    "options:\n"
    "  -o FILE      the package to write\n"
    "  --quiet      no progress on standard error\n"
    "  --json       print one JSON summary on standard output\n"
    "  --gui        the Merge command as the context menu runs it: a save\n"
    "               dialog proposes merge.zel beside the first INPUT, and\n"
    "               messages are desktop dialogs\n"
    "  -h, --help   show this help\n";

// Progress and notes on standard error, for a person at a terminal.
class ConsoleObserver : public ZELShell::MergeObserver {
public:
    // Two switches, because the caller turns progress off when standard error is no terminal but
    // still wants the notes unless --quiet is given.
    ConsoleObserver(bool progress, bool notes) : m_progress(progress), m_notes(notes) {}
    // Covers a way out that skips the explicit finish(); after one, m_shown is false and nothing
    // more is printed.
    ~ConsoleObserver() override { finish(); }

    // Ends the progress line, so that what follows starts on its own.
    void finish() {
        if (m_shown)
            std::fputc('\n', stderr);
        m_shown = false;
    }

    void progress(uint64_t bytesDone, uint64_t bytesTotal, uint32_t resourcesDone,
                  uint32_t resourcesTotal) override {
        if (!m_progress)
            return;
        // The carriage return moves back to the start of the line, so each report overwrites the
        // one before. No newline follows, which is why finish() has to add it. The casts are there
        // because %llu wants unsigned long long, while uint64_t may be unsigned long.
        std::fprintf(stderr, "\rzel merge: %u of %u resources, %llu of %llu bytes", resourcesDone,
                     resourcesTotal, static_cast<unsigned long long>(bytesDone),
                     static_cast<unsigned long long>(bytesTotal));
        m_shown = true;
    }

    void globalSectionSkipped(const ZELCore::ZELString& input, const ZELCore::ZELString& name,
                              const ZELCore::ZELString& type) override {
        // Counted before the m_notes test, so the JSON summary gives the right number under
        // --quiet too.
        ++skipped;
        if (m_notes)
            std::fprintf(stderr, "zel: %s: global section '%s' (%s) is not carried\n",
                         input.toUTF8().c_str(), name.toUTF8().c_str(), type.toUTF8().c_str());
    }

    uint32_t skipped = 0;

private:
    bool m_progress;
    bool m_notes;
    bool m_shown = false;
};

// The context menu's Merge command; the dialog chooses the output.
int RunMergeDialog(const std::vector<ZELCore::ZELString>& inputs, const std::string& output) {
    if (!output.empty())
        return ReportUsageError(kName, "--gui asks for the output; -o is not used with it");
    if (inputs.empty())
        return ReportUsageError(kName, "expected at least one INPUT");
    std::vector<ZELCore::ZELString> absolute;
    for (const ZELCore::ZELString& input : inputs) {
        std::string path = input.toUTF8();
        // Without this test an empty name would become the working folder itself.
        if (path.empty())
            return ReportUsageError(kName, "empty INPUT name");
        if (path[0] != '/') {
            // With a null buffer getcwd allocates the result, so it must be freed here. If it
            // fails, the path stays relative.
            char* here = ::getcwd(nullptr, 0);
            if (here) {
                // In /home/u, "a.zel" becomes "/home/u/a.zel". In the root folder here is "/" and
                // here[1] is the ending zero, so no second slash is put in and the result is
                // "/a.zel".
                path = std::string(here) + (here[1] ? "/" : "") + path;
                ::free(here);
            }
        }
        absolute.emplace_back(path.c_str());
    }
    auto ui = zelplatform::createDialogUserInterface();
    auto resources = ZELShell::LoadShellResources();
    const HRESULT hr = ZELShell::RunMergeCommand(absolute, *ui, resources.get());
    // Any HRESULT that is not negative counts as success, S_FALSE included.
    return hr >= 0 ? kExitSuccess : kExitFailure;
}

}  // namespace

int RunMerge(int argc, char** argv) {
    std::vector<ZELCore::ZELString> inputs;
    std::string output;
    bool quiet = false;
    bool json = false;
    bool gui = false;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // After "--" each argument is an input, so a package named "-a.zel" can be given. A lone
        // "-" before that is refused as an unknown option.
        if (optionsDone || arg.empty() || arg[0] != '-') {
            inputs.emplace_back(arg.c_str());
        } else if (arg == "--") {
            optionsDone = true;
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(kHelp, stdout);
            return kExitSuccess;
        } else if (arg == "-o" || arg == "--output") {
            if (i + 1 >= argc)
                return ReportUsageError(kName, arg + " needs a FILE");
            // Takes the next argument whatever it looks like: "-o --json" names a file "--json".
            // When -o is repeated, the last one counts.
            output = argv[++i];
            if (output.empty())
                return ReportUsageError(kName, "empty output name");
        } else if (arg == "--quiet" || arg == "-q") {
            quiet = true;
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--gui") {
            gui = true;
        } else {
            return ReportUsageError(kName, "unknown option '" + arg + "'");
        }
    }
    // Comes before the check for -o, which this route must not have. --quiet and --json are not
    // passed on and change nothing here.
    if (gui)
        return RunMergeDialog(inputs, output);
    if (output.empty())
        return ReportUsageError(kName, "expected -o OUTPUT");
    if (inputs.empty())
        return ReportUsageError(kName, "expected at least one INPUT");

    // A write past the file size limit then fails like a full disk.
    zelplatform::reportOversizeWritesAsErrors();
    ConsoleObserver observer(!quiet && ::isatty(STDERR_FILENO), !quiet);
    const ZELShell::MergeOutcome outcome =
        ZELShell::MergePackageFiles(inputs, ZELCore::ZELString(output.c_str()), &observer);
    observer.finish();
    const std::string written = ZELShell::WithPackageExtension(ZELCore::ZELString(output.c_str())).toUTF8();
    // Each failure case returns, so the summary below is printed for kNone.
    switch (outcome.failure) {
    case ZELShell::MergeFailure::kNone:
        break;
    case ZELShell::MergeFailure::kNoInputs:
        return ReportUsageError(kName, "expected at least one INPUT");
    case ZELShell::MergeFailure::kInputIsOutput:
        ReportFileError(outcome.file.toUTF8(), "is the output " + written + "; nothing was written");
        return kExitFailure;
    case ZELShell::MergeFailure::kPackageLibrary:
        ReportFileError(outcome.file.toUTF8(), outcome.message.toUTF8());
        return kExitFailure;
    }
    // Tested ahead of quiet, so --json prints its line even with --quiet.
    if (json) {
        std::printf("{\"output\": %s, \"inputs\": %zu, \"sections\": %u, \"globalSectionsSkipped\": %u}\n",
                    JsonString(written).c_str(), inputs.size(), outcome.sections, observer.skipped);
    } else if (!quiet) {
        std::printf("%s: %u sections from %zu packages\n", written.c_str(), outcome.sections, inputs.size());
    }
    return kExitSuccess;
}
