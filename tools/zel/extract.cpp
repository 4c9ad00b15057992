// zel extract PACKAGE ENTRY [-o FILE|-]
// zel extract PACKAGE -d DIR [PATTERN...]

#include "archive_entries.h"
#include "cli.h"
#include "subcommands.h"

#include "zel/package/reader/ZELPackageReader.h"
#include "zelcore/ZELException.h"
#include "zelplatform/output_files.h"
#include "zelplatform/replacing_file.h"

#include <cstdio>
#include <fnmatch.h>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace zeltool;

// Put before each usage error this command reports.
constexpr const char* kName = "extract";

const char kHelp[] =
    "usage: zel extract PACKAGE ENTRY [-o FILE|-]\n"
    "       zel extract PACKAGE -d DIR [PATTERN...]\n"
    "\n"
    "The first form writes the bytes of one archive entry of PACKAGE, named\n"
    "by its path in the archive as the manifest gives it (for example\n"
    "'manifest.xml' or 'Sheet_1\\thumb.png'), to standard output or to FILE.\n"
    "An entry stored under exactly that name is taken first; otherwise '/'\n"
    "and '\\' and letter case may differ, unless two entries would match.\n"
    "\n"
    "The second form writes every entry, or those whose stored names match a\n"
    "shell PATTERN, into DIR (made when missing), '\\' and '/' making folders.\n"
    "Nothing is written outside DIR: absolute names, names with '..' and\n"
    "symbolic-link entries are refused, and a link found inside DIR is never\n"
    "followed.\n"
    "\n"
    "options:\n"
    "  -o FILE      write to FILE, whole or not at all ('-' is standard output)\n"
    "  -d DIR       write the entries into DIR\n"
    "  -h, --help   show this help\n";

// The most bytes asked of the entry's stream in one read, so an entry of whatever size passes
// through a single buffer of this length.
constexpr uint32_t kChunk = 65536;

std::string Message(const ZELCore::ZELException& e) { return ZELCore::ZELString(e.message()).toUTF8(); }

// The folders and file an entry's name makes below DIR, or the reason it
// is refused. '\\' separates like '/'; "." and empty parts are dropped.
bool SafeComponents(const ZELCore::ZELZipEntryDetails& entry, std::vector<std::string>* parts,
                    std::string* refusal) {
    const std::string& name = entry.name;
    // The entry's kind is tested before its name, so a link is refused however harmless its name
    // looks.
    if (entry.symbolicLink()) {
        *refusal = "is a symbolic link; not extracted";
        return false;
    }
    // A std::string can hold a NUL but a C path ends at it, so the name checked here and the file
    // opened could differ.
    if (name.find('\0') != std::string::npos) {
        *refusal = "holds a NUL byte; not extracted";
        return false;
    }
    // This has to look at the raw name: the split below drops empty parts, so '/a/b' would
    // otherwise pass as 'a' and 'b'.
    if (!name.empty() && (name[0] == '/' || name[0] == '\\')) {
        *refusal = "is an absolute name; not extracted";
        return false;
    }
    // Whatever stands before the colon is refused, so 'C:x' and '1:x' are both turned away.
    if (name.size() >= 2 && name[1] == ':') {
        *refusal = "names a drive; not extracted";
        return false;
    }
    std::string part;
    // The loop goes one step past the end, so that the last part is closed like one followed by a
    // separator. 'Sheet_1\thumb.png' gives 'Sheet_1' at the backslash and 'thumb.png' at the end.
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name[i] != '/' && name[i] != '\\') {
            part += name[i];
            continue;
        }
        // Only a whole part counts: 'a..b' passes, while 'a/../b' is refused although it would
        // stay inside. Parts found earlier are already in the list then, so a caller must ignore
        // it after false.
        if (part == "..") {
            *refusal = "climbs out with '..'; not extracted";
            return false;
        }
        if (!part.empty() && part != ".")
            parts->push_back(part);
        part.clear();
    }
    // The list can still be empty here, as for the names '' and './', so true does not promise a
    // path.
    return true;
}

// Decides whether an entry is wanted. No patterns at all means every entry; otherwise one match is
// enough.
bool Selected(const std::string& name, const std::vector<std::string>& patterns) {
    if (patterns.empty())
        return true;
    std::string slashed = name;
    for (char& c : slashed)
        if (c == '\\')
            c = '/';
    for (const std::string& p : patterns)
        if (::fnmatch(p.c_str(), name.c_str(), 0) == 0 || ::fnmatch(p.c_str(), slashed.c_str(), 0) == 0)
            return true;
    return false;
}

// Writes the selected entries below the folder. A refused name or a failed write is reported,
// turns the status to failure and lets the loop go on; an archive that throws ends the run at
// once.
int ExtractInto(const std::string& package, const std::string& folder, const std::vector<std::string>& patterns) {
    zelplatform::ConfinedFolder into(folder);
    int status = kExitSuccess;
    try {
        // The package first: a folder is made only for a readable one.
        ArchiveEntries archive(package);
        const std::vector<ZELCore::ZELZipEntryDetails> entries = archive.list();
        if (!into.open()) {
            ReportFileError(folder, into.error());
            return kExitFailure;
        }
        // One flag for each pattern, so that those which matched nothing can be named at the end.
        std::vector<bool> used(patterns.size(), false);
        // From each output path to the stored name of the entry that claimed it first.
        std::map<std::string, std::string> madeBy;
        for (const ZELCore::ZELZipEntryDetails& entry : entries) {
            if (!Selected(entry.name, patterns))
                continue;
            // Each pattern is asked alone, since one entry may satisfy several. This comes before
            // the name checks, so a pattern that only finds refused entries still counts as
            // matched.
            for (std::size_t i = 0; i < patterns.size(); ++i)
                used[i] = used[i] || Selected(entry.name, {patterns[i]});
            const std::string shown = "entry '" + PrintableName(entry.name) + "'";
            std::vector<std::string> parts;
            std::string refusal;
            if (!SafeComponents(entry, &parts, &refusal)) {
                ReportFileError(package, shown + " " + refusal);
                status = kExitFailure;
                continue;
            }
            if (parts.empty())
                continue;
            // This joined path serves messages, the check against the package and the duplicate
            // test; the writing itself goes by the separate parts.
            std::string path = folder;
            for (const std::string& part : parts)
                path += "/" + part;
            // back() needs a name that is not empty, which holds because a name that gave parts
            // has characters.
            const bool isFolder = entry.name.back() == '/' || entry.name.back() == '\\';
            // Folders leave the loop before the duplicate test, so the same folder may be named
            // more than once.
            if (isFolder) {
                if (!into.makeFolder(parts)) {
                    ReportFileError(path, into.error());
                    status = kExitFailure;
                }
                continue;
            }
            // Asked for each file, because DIR may be the folder that holds the package and an
            // entry may carry the package's own name.
            if (RefuseOutputThatIsInput(package, path)) {
                status = kExitFailure;
                continue;
            }
            // Two names that make the same path ('x/y' and 'x\\y'): the first stays.
            const auto taken = madeBy.emplace(path, entry.name);
            // emplace leaves an existing element alone, so first->second is the earlier entry's
            // name. A path stays claimed even when its write fails afterwards.
            if (!taken.second) {
                ReportFileError(package, shown + " would replace entry '" + PrintableName(taken.first->second) +
                                             "' at " + path + "; not extracted");
                status = kExitFailure;
                continue;
            }
            std::string damage;
            // An archive error is caught inside the callback and kept as text, so it does not
            // unwind through writeFile. The text then tells a failure of the package from one of
            // the output, as both make the callback's user stop. Running out of memory is left to
            // the outer handler.
            const bool written = into.writeFile(parts, [&](const zelplatform::ConfinedFolder::Sink& sink) {
                try {
                    return archive.read(entry, sink);
                } catch (const ZELCore::ZELException& e) {
                    damage = Message(e);
                    return false;
                }
            });
            // Tested before the write result, so that the package is blamed and not the output
            // path. The entry's name is put in front only when the message does not already quote
            // it.
            if (!damage.empty()) {
                // A damaged archive: nothing after it can be trusted.
                ReportFileError(package, damage.find("'" + entry.name + "'") != std::string::npos
                                             ? damage
                                             : shown + ": " + damage);
                return kExitFailure;
            }
            if (!written) {
                ReportFileError(path, into.error());
                status = kExitFailure;
            }
        }
        // Reached only when the whole list was gone through, so an unused pattern really matched
        // no entry.
        for (std::size_t i = 0; i < patterns.size(); ++i) {
            if (!used[i]) {
                ReportFileError(package, "no entry matches '" + patterns[i] + "'");
                status = kExitFailure;
            }
        }
    } catch (const ZELCore::ZELException& e) {
        ReportFileError(package, Message(e));
        return kExitFailure;
    } catch (const std::bad_alloc&) {
        ReportFileError(package, "out of memory");
        return kExitFailure;
    }
    return status;
}

}  // namespace

// Sorts the arguments into options and operands, then takes one of two ways: with -d everything
// goes to ExtractInto, otherwise a single entry is copied here. The output file is committed only
// after the last byte.
int RunExtract(int argc, char** argv) {
    std::vector<std::string> operands;
    std::string output = "-";
    std::string folder;
    bool outputGiven = false;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone '-' and an empty argument are operands, as is everything after '--', which lets a
        // name begin with a dash.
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
            // The next argument is taken as it stands, even with a leading dash, so '-o -' works.
            // A repeated option keeps the last value.
            output = argv[++i];
            // Needed beside the name, because '-o -' leaves the same text as the default.
            outputGiven = true;
            if (output.empty())
                return ReportUsageError(kName, "empty output name");
        } else if (arg == "-d" || arg == "--directory") {
            if (i + 1 >= argc)
                return ReportUsageError(kName, arg + " needs a DIR");
            folder = argv[++i];
            if (folder.empty())
                return ReportUsageError(kName, "empty folder name");
        } else {
            return ReportUsageError(kName, "unknown option '" + arg + "'");
        }
    }
    // An empty DIR was refused above, so a non-empty folder means that -d was given.
    if (!folder.empty()) {
        if (outputGiven)
            return ReportUsageError(kName, "-o and -d do not go together");
        if (operands.empty())
            return ReportUsageError(kName, "expected PACKAGE");
        return ExtractInto(operands[0], folder, std::vector<std::string>(operands.begin() + 1, operands.end()));
    }
    if (operands.size() != 2)
        return ReportUsageError(kName, "expected PACKAGE and ENTRY");
    const std::string& package = operands[0];
    const std::string& entry = operands[1];
    if (RefuseOutputThatIsInput(package, output))
        return kExitFailure;

    const bool toStdout = output == "-";
    // Stays null for standard output, and the copy loop chooses its target by that.
    std::unique_ptr<zelplatform::ReplacingFile> file;
    if (!toStdout)
        file = std::make_unique<zelplatform::ReplacingFile>(output);
    try {
        ZELToolkit::ZELPackageReader reader(ZELCore::ZELFile(package.c_str()),
                                            ZELCore::ZELString());
        std::unique_ptr<ZELCore::ZELInputStream> stream(
            reader.extract(ZELCore::ZELString(entry.c_str()), false));
        // Opened only after extract has returned a stream, so a mistyped entry name does not get
        // as far as touching the output.
        if (file && !file->open()) {
            ReportFileError(output, file->error());
            return kExitFailure;
        }
        std::vector<char> buffer(kChunk);
        while (stream->available() > 0) {
            uint32_t n = stream->read(buffer.data(), kChunk);
            // A read of nothing while bytes are still due would repeat forever, so it is taken as
            // a cut-off entry.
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
    } catch (const ZELCore::ZELDoesNotExistException&) {
        // Has its own handler ahead of the general one, so that the message can name the entry
        // that was asked for.
        ReportFileError(package, "no entry '" + entry + "' in " + package);
        return kExitFailure;
    } catch (const ZELCore::ZELException& e) {
        ReportFileError(package, Message(e));
        return kExitFailure;
    } catch (const std::bad_alloc&) {
        ReportFileError(package, "out of memory");
        return kExitFailure;
    }
    // The failure returns above all skip this commit, so a partly written file does not take the
    // place of FILE.
    if (file && !file->commit()) {
        ReportFileError(output, file->error());
        return kExitFailure;
    }
    return kExitSuccess;
}
