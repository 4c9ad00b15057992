// zel test [--quiet] PACKAGE

#include "archive_entries.h"
#include "cli.h"
#include "subcommands.h"

#include "zel/package/reader/ZELPackageReader.h"
#include "zelcore/ZELException.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace zeltool;

// Tests a package in two passes. The first lists the archive through ArchiveEntries and reads each
// entry to its end, dropping the bytes; the second opens the package again with ZELPackageReader
// and fetches the manifest. Damage shows itself as an exception, and the first one caught in
// either pass ends the run with one message and the failure code.
constexpr const char* kName = "test";

const char kHelp[] =
    "usage: zel test [--quiet] PACKAGE\n"
    "\n"
    "Reads every entry of PACKAGE whole and checks its CRC-32 and sizes, then\n"
    "reads the manifest. Prints one line per entry and exits 0 when all is\n"
    "sound; stops at the first damaged entry, naming it, and exits 1.\n"
    "\n"
    "options:\n"
    "  -q, --quiet  print nothing but errors\n"
    "  -h, --help   show this help\n";

std::string Message(const ZELCore::ZELException& e) { return ZELCore::ZELString(e.message()).toUTF8(); }

// The reason for a damaged entry, naming it once.
std::string EntryFailure(const std::string& name, const std::string& reason) {
    // The search is for the raw name in quotes. For the entry a.txt, "bad data" becomes "entry
    // 'a.txt': bad data", while "'a.txt' is cut short" is kept as it is.
    if (reason.find("'" + name + "'") != std::string::npos)
        return reason;
    return "entry '" + PrintableName(name) + "': " + reason;
}

}  // namespace

int RunTest(int argc, char** argv) {
    std::vector<std::string> operands;
    bool quiet = false;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsDone || arg.empty() || arg[0] != '-') {
            operands.push_back(arg);
        } else if (arg == "--") {
            optionsDone = true;
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(kHelp, stdout);
            return kExitSuccess;
        } else if (arg == "-q" || arg == "--quiet") {
            quiet = true;
        } else {
            return ReportUsageError(kName, "unknown option '" + arg + "'");
        }
    }
    if (operands.size() != 1)
        return ReportUsageError(kName, "expected one PACKAGE");
    const std::string& package = operands[0];

    // Declared outside the try block because the closing line needs the number of entries.
    std::vector<ZELCore::ZELZipEntryDetails> entries;
    try {
        ArchiveEntries archive(package);
        entries = archive.list();
        for (const ZELCore::ZELZipEntryDetails& entry : entries) {
            // The inner block exists to have the entry's name at hand. Failures to open or list
            // the archive, and running out of memory during a read, go to the outer handlers.
            try {
                archive.read(entry, [](const void*, std::size_t) { return true; });
            } catch (const ZELCore::ZELException& e) {
                ReportFileError(package, EntryFailure(entry.name, Message(e)));
                return kExitFailure;
            }
            // Printed after the read has returned, so the lines before an error name the entries
            // that passed.
            if (!quiet)
                std::printf("ok  %s\n", PrintableName(entry.name).c_str());
        }
    } catch (const ZELCore::ZELException& e) {
        ReportFileError(package, Message(e));
        return kExitFailure;
    } catch (const std::bad_alloc&) {
        ReportFileError(package, "out of memory");
        return kExitFailure;
    }

    try {
        ZELToolkit::ZELPackageReader reader(ZELCore::ZELFile(package.c_str()), ZELCore::ZELString());
        // The result is dropped; the call is made for the exceptions it may throw.
        reader.getManifest();
    } catch (const ZELCore::ZELDoesNotExistException&) {
        // This handler stands before the one for ZELException because the first that matches is
        // taken; the other order could hide the plainer message.
        ReportFileError(package, "no entry 'manifest.xml' in " + package + ": not a package");
        return kExitFailure;
    } catch (const ZELCore::ZELException& e) {
        ReportFileError(package, "manifest.xml: " + Message(e));
        return kExitFailure;
    } catch (const std::bad_alloc&) {
        ReportFileError(package, "out of memory");
        return kExitFailure;
    }
    if (!quiet)
        std::printf("no errors in %s: %zu entries and the manifest\n", package.c_str(), entries.size());
    return kExitSuccess;
}
