// zel extract PACKAGE ENTRY [-o FILE|-]

#include "cli.h"
#include "subcommands.h"

#include "zel/package/reader/ZELPackageReader.h"
#include "zelcore/ZELException.h"
#include "zelplatform/replacing_file.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace zeltool;

constexpr const char* kName = "extract";

const char kHelp[] =
    "usage: zel extract PACKAGE ENTRY [-o FILE|-]\n"
    "\n"
    "Writes the bytes of one archive entry of PACKAGE, named by its path in\n"
    "the archive as the manifest gives it (for example 'manifest.xml' or\n"
    "'Sheet_1\\thumb.png'), to standard output or to FILE.\n"
    "\n"
    "options:\n"
    "  -o FILE      write to FILE, whole or not at all ('-' is standard output)\n"
    "  -h, --help   show this help\n"
    "\n"
    "Only the command line decides where bytes are written; names inside the\n"
    "package never do.\n";

// Bounds the memory for copying, however large the entry is.
constexpr uint32_t kChunk = 65536;

}  // namespace

// Reads the whole command line first, then copies the entry chunk by chunk, and commits a file
// output only at the end. Each failure on the way returns before commit, which is what keeps the
// promise of a file written whole or not at all.
int RunExtract(int argc, char** argv) {
    std::vector<std::string> operands;
    std::string output = "-";
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone dash counts as an operand, and after -- so does every argument, which lets names
        // begin with a dash.
        if (optionsDone || arg.empty() || arg[0] != '-' || arg == "-") {
            operands.push_back(arg);
        } else if (arg == "--") {
            optionsDone = true;
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(kHelp, stdout);
            return kExitSuccess;
        } else if (arg == "-o" || arg == "--output") {
            if (i + 1 >= argc)
                return ReportUsageError(kName, arg + " needs a FILE");
            // Stepping i past the value keeps it from being taken as an operand. If -o is
            // repeated, the last one counts.
            output = argv[++i];
            if (output.empty())
                return ReportUsageError(kName, "empty output name");
        } else {
            return ReportUsageError(kName, "unknown option '" + arg + "'");
        }
    }
    if (operands.size() != 2)
        return ReportUsageError(kName, "expected PACKAGE and ENTRY");
    const std::string& package = operands[0];
    const std::string& entry = operands[1];

    const bool toStdout = output == "-";
    std::unique_ptr<zelplatform::ReplacingFile> file;
    if (!toStdout)
        file = std::make_unique<zelplatform::ReplacingFile>(output);
    try {
        ZELToolkit::ZELPackageReader reader(ZELCore::ZELFile(package.c_str()),
                                            ZELCore::ZELString());
        // The entry is looked up before the output is opened, so an exception from the package
        // goes to the handlers below without the output having been opened.
        std::unique_ptr<ZELCore::ZELInputStream> stream(
            reader.extract(ZELCore::ZELString(entry.c_str()), false));
        if (file && !file->open()) {
            ReportFileError(output, file->error());
            return kExitFailure;
        }
        std::vector<char> buffer(kChunk);
        // An empty entry skips the loop and still reaches commit, giving an empty file.
        while (stream->available() > 0) {
            uint32_t n = stream->read(buffer.data(), kChunk);
            // Bytes are still announced but none arrive. Without this test the loop would never
            // end.
            if (n == 0) {
                ReportFileError(package, "entry '" + entry + "' ends before its stated size");
                return kExitFailure;
            }
            if (file) {
                if (!file->write(buffer.data(), n)) {
                    ReportFileError(output, file->error());
                    return kExitFailure;
                }
            } else if (std::fwrite(buffer.data(), 1, n, stdout) != n) {
                return kExitFailure;  // main reports the failed standard output
            }
        }
    } catch (const ZELCore::ZELException& e) {
        // The message prefix names the package, so the entry is added at the end.
        ReportFileError(package, ZELCore::ZELString(e.message()).toUTF8() + " ('" + entry + "')");
        return kExitFailure;
    } catch (const std::bad_alloc&) {
        ReportFileError(package, "out of memory");
        return kExitFailure;
    }
    // Reached only after all chunks were written; a failed commit still makes the command fail.
    if (file && !file->commit()) {
        ReportFileError(output, file->error());
        return kExitFailure;
    }
    return kExitSuccess;
}
