// zel SUBCOMMAND [options] ARGS: the command-line face of the ZEL libraries.

#include "cli.h"
#include "subcommands.h"
#include "zel_version.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Dispatches the command line to one of the subcommands in a table of names, summaries and
// functions. The same table feeds the usage text, so a new row is enough both to run a subcommand
// and to list it. main handles --help and --version itself, but only as the first argument;
// otherwise it looks for an exact name and calls the row's function with the arguments shifted by
// one. Results of runs that may have written to standard output pass through FinishStandardOutput,
// which can turn a success into a failure.
struct Subcommand {
    const char* name;
    const char* summary;
    int (*run)(int argc, char** argv);
};

// One line per subcommand, in the order --help lists them.
const Subcommand kSubcommands[] = {
    {"thumbnail", "write a package's thumbnail as a picture file", RunThumbnail},
    {"info", "show a package's manifest, sections and resources", RunInfo},
    {"list", "list every archive entry of a package", RunList},
    {"test", "read every entry of a package and check it", RunTest},
    {"extract", "write archive entries of a package to a file or a folder", RunExtract},
    {"merge", "merge the sections of packages into one new package", RunMerge},
    {"image", "identify, inspect and convert image files", RunImage},
    {"menu", "show what the context menu offers for files", RunMenu},
    {"mail", "mail packages through the desktop's mail client", RunMail},
    {"component", "register, unregister or create the component", RunComponent},
    {"registry", "export or set values of the registry store", RunRegistry},
    {"desktop", "link or unlink the file-manager scripts", RunDesktop},
    {"publish", "publish documents as ZEL packages, and mail them", RunPublish},
};

// The stream is a parameter because the text is the requested output for --help but an error
// message when no subcommand is given. Names are padded to 12 columns to align the summaries; a
// longer name would push its own summary to the right.
void PrintUsage(std::FILE* to) {
    std::fputs("usage: zel SUBCOMMAND [options] ARGS\n\nsubcommands:\n", to);
    for (const Subcommand& s : kSubcommands)
        std::fprintf(to, "  %-12s %s\n", s.name, s.summary);
    std::fputs("\nRun 'zel SUBCOMMAND --help' for the options of one.\n", to);
    std::fputs("\noptions:\n  --version    print the version and exit\n  -h, --help   show this help\n", to);
}

// Output is buffered, so a full disk or closed pipe may only show at the
// final flush; any such loss turns the run into a failure.
int FinishStandardOutput(int status) {
    if (std::fflush(stdout) != 0) {
        // errno is saved at once, since building the message and reporting it make calls that may
        // overwrite it.
        const int error = errno;
        zeltool::ReportFileError("standard output", std::string("write failed: ") +
                                                        (error == ENOSPC ? "disk full" : std::strerror(error)));
        return zeltool::kExitFailure;
    }
    // The stream's error flag stays set after an earlier failed write. The flush above can succeed
    // because nothing is left to write, although output was already lost, so both tests are
    // needed.
    if (std::ferror(stdout)) {
        zeltool::ReportFileError("standard output", "write failed");
        return zeltool::kExitFailure;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage(stderr);
        return zeltool::kExitUsage;
    }
    const char* name = argv[1];
    if (std::strcmp(name, "--help") == 0 || std::strcmp(name, "-h") == 0) {
        PrintUsage(stdout);
        return FinishStandardOutput(zeltool::kExitSuccess);
    }
    if (std::strcmp(name, "--version") == 0) {
        std::puts(ZEL_VERSION);
        return FinishStandardOutput(zeltool::kExitSuccess);
    }
    // The shift makes the subcommand's name its argv[0]: "zel list a.zel" arrives in RunList as
    // argc 2 with argv[1] "a.zel", which is why the subcommands parse from index 1.
    for (const Subcommand& s : kSubcommands)
        if (std::strcmp(name, s.name) == 0)
            return FinishStandardOutput(s.run(argc - 1, argv + 1));
    // This path writes to standard error only, so it returns without the final check of standard
    // output.
    std::fprintf(stderr, "zel: unknown subcommand '%s'\nTry 'zel --help'.\n", name);
    return zeltool::kExitUsage;
}
