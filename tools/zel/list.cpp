// zel list [--json] PACKAGE

#include "archive_entries.h"
#include "cli.h"
#include "image_describe.h"
#include "subcommands.h"

#include "zelcore/ZELException.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace zeltool;

// Prints the entries of one archive, either as a table or as a JSON object. RunList sorts the
// arguments into options and operands, reads the complete entry list into a vector, and only then
// passes it to PrintText or PrintJson. Since reading ends before printing begins, an archive that
// cannot be read produces an error and no partial listing. Both printers keep the order of the
// vector.
constexpr const char* kName = "list";

const char kHelp[] =
    "usage: zel list [--json] PACKAGE\n"
    "\n"
    "Lists every entry of the archive in PACKAGE (a package or any ZIP\n"
    "archive), in the order of its central directory: its size, its stored\n"
    "(compressed) size, the compression method, the CRC-32, the date and\n"
    "time it records (local time, to two seconds) and its name as stored.\n"
    "\n"
    "options:\n"
    "  --json       print one JSON object with an array of entries\n"
    "  -h, --help   show this help\n";

void PrintText(const std::vector<ZELCore::ZELZipEntryDetails>& entries) {
    std::printf("%10s %10s  %-8s %-8s  %-19s  %s\n", "size", "stored", "method", "crc-32", "time", "name");
    // The totals are wider than the per-entry sizes, which print as unsigned int: two entries of
    // 3,000,000,000 bytes add up to 6,000,000,000, which would wrap in 32 bits.
    unsigned long long size = 0;
    unsigned long long stored = 0;
    for (const ZELCore::ZELZipEntryDetails& e : entries) {
        // The name goes through PrintableName here because it lands on a terminal line; PrintJson
        // escapes the stored name instead. The temporary strings behind the c_str() calls live
        // until printf returns.
        std::printf("%10u %10u  %-8s %08x  %s  %s%s\n", e.uncompressedSize, e.compressedSize,
                    MethodName(e.method).c_str(), e.crc32, EntryTime(e).c_str(), PrintableName(e.name).c_str(),
                    e.encrypted() ? " (encrypted)" : "");
        size += e.uncompressedSize;
        stored += e.compressedSize;
    }
    std::printf("%10llu %10llu  %zu entries\n", size, stored, entries.size());
}

void PrintJson(const std::string& package, const std::vector<ZELCore::ZELZipEntryDetails>& entries) {
    std::printf("{\"package\": %s, \"entries\": [", JsonString(package).c_str());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ZELCore::ZELZipEntryDetails& e = entries[i];
        // The separator is written before an entry, so no comma trails the last one: entry 0
        // starts with a bare line break, entry 1 with a comma and a line break.
        std::printf("%s\n  {\"name\": %s, \"size\": %u, \"compressedSize\": %u, \"method\": %u, "
                    "\"methodName\": %s, \"crc32\": %u, \"time\": %s, \"encrypted\": %s}",
                    i ? "," : "", JsonString(e.name).c_str(), e.uncompressedSize, e.compressedSize, e.method,
                    JsonString(MethodName(e.method)).c_str(), e.crc32, JsonString(EntryTime(e)).c_str(),
                    e.encrypted() ? "true" : "false");
    }
    // An empty archive closes on the same line as "entries": []}, while a filled one puts the
    // bracket on its own line.
    std::printf("%s]}\n", entries.empty() ? "" : "\n");
}

}  // namespace

int RunList(int argc, char** argv) {
    std::vector<std::string> operands;
    bool json = false;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Options and operands may be mixed in any order until "--"; after it, a name such as
        // "-a.zel" counts as an operand. A lone "-" is not an operand and ends up as an unknown
        // option.
        if (optionsDone || arg.empty() || arg[0] != '-') {
            operands.push_back(arg);
        } else if (arg == "--") {
            optionsDone = true;
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(kHelp, stdout);
            return kExitSuccess;
        } else if (arg == "--json") {
            json = true;
        } else {
            return ReportUsageError(kName, "unknown option '" + arg + "'");
        }
    }
    if (operands.size() != 1)
        return ReportUsageError(kName, "expected one PACKAGE");
    const std::string& package = operands[0];
    std::vector<ZELCore::ZELZipEntryDetails> entries;
    // The archive object lives only inside this block, so the entries are assigned to the outer
    // vector for printing afterwards. A ZELException from opening or from listing takes the same
    // failure path.
    try {
        ArchiveEntries archive(package);
        entries = archive.list();
    } catch (const ZELCore::ZELException& e) {
        ReportFileError(package, ZELCore::ZELString(e.message()).toUTF8());
        return kExitFailure;
    }
    if (json)
        PrintJson(package, entries);
    else
        PrintText(entries);
    return kExitSuccess;
}
