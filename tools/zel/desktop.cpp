// zel desktop install|remove: links the Nautilus scripts into the user's
// scripts folder, under the names of the context-menu entries.

#include "cli.h"
#include "subcommands.h"
#include "wide_text.h"

#include "zelplatform/module_location.h"
#include "zelshell/resource_ids.h"
#include "zelshell/shell_resources.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace zeltool;

constexpr const char* kName = "desktop";

const char kHelp[] =
    "usage: zel desktop install|remove\n"
    "\n"
    "install links the file-manager scripts installed with this tool\n"
    "(share/zel/nautilus/) into $XDG_DATA_HOME/nautilus/scripts, named\n"
    "like the context-menu entries; remove takes away those links and\n"
    "nothing else.\n"
    "\n"
    "options:\n"
    "  -h, --help   show this help\n";

// One script to link: its file in the installed folder, the resource string that names the link,
// and the name used when that string is missing or unfit.
struct Script {
    const char* file;
    std::uint32_t nameId;
    const char* fallbackName;
};

// The file names also serve to recognise existing links, whose targets must end in them. After a
// file is renamed here, links to its old name no longer count as ours.
const Script kScripts[] = {
    {"mail-packages", ZELShell::kStringMenuMailPackages, "Send ZEL Packages by Mail"},
    {"merge-packages", ZELShell::kStringMergeDialogTitle, "Merge ZEL Packages"},
    {"publish", ZELShell::kStringMenuPublish, "Publish as ZEL Package"},
    {"publish-and-mail", ZELShell::kStringMenuPublishAndMail, "Publish as ZEL Package and Mail"},
};

// Only absolute values count, since a relative one would make the folder depend on the working
// directory. An empty XDG_DATA_HOME falls through to HOME as well, and an empty answer means
// neither was usable.
std::string ScriptsFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/')
        return std::string(data) + "/nautilus/scripts";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.local/share/nautilus/scripts";
    return std::string();
}

// Makes each missing folder from the top down: "/a/b" gives "/a", then "/a/b". The search starts
// at 1 to pass over the root's slash. Existing folders are accepted, and on failure the caller
// words its message from errno.
bool MakeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string dir = slash == std::string::npos ? path : path.substr(0, slash);
        if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

// A link name from a menu text: no folder separators, never hidden.
std::string LinkName(const std::u16string& text, const char* fallback) {
    std::string name = text.empty() ? fallback : Narrow(text);
    // The cast matters: with a signed char, UTF-8 bytes from 0x80 up would be negative and turn
    // into spaces. "A/B" becomes "A B".
    for (char& c : name)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    if (name.empty() || name[0] == '.')
        name = fallback;
    return name;
}

// Answers an empty string for a missing path or one that is not a link, so the caller needs no
// separate check. readlink adds no terminator, hence the explicit length.
std::string LinkTarget(const std::string& link) {
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size() - 1);
    return n > 0 ? std::string(buffer.data(), std::size_t(n)) : std::string();
}

}  // namespace

int RunDesktop(int argc, char** argv) {
    if (argc != 2)
        return ReportUsageError(kName, "expected install or remove");
    const std::string action = argv[1];
    if (action == "-h" || action == "--help") {
        std::fputs(kHelp, stdout);
        return kExitSuccess;
    }
    if (action != "install" && action != "remove")
        return ReportUsageError(kName, "unknown action '" + action + "'");
    const std::string folder = ScriptsFolder();
    if (folder.empty()) {
        ReportFileError("nautilus scripts", "neither XDG_DATA_HOME nor HOME is set");
        return kExitFailure;
    }
    const std::string shared = zelplatform::directoryOfLoadingBinary() + "/../share/zel/nautilus/";
    // Resolving removes the "/../", so links hold a plain path. It yields null when the folder
    // does not exist, which free accepts, and drops the closing slash, which is added back.
    char* resolved = ::realpath(shared.c_str(), nullptr);
    const std::string scripts = resolved ? std::string(resolved) + "/" : std::string();
    std::free(resolved);
    // Only install needs the scripts to be there; remove judges links by their text and still
    // works after the scripts are gone.
    if (action == "install" && scripts.empty()) {
        ReportFileError(shared, "the scripts are not installed");
        return kExitFailure;
    }
    if (action == "install" && !MakeFolders(folder)) {
        ReportFileError(folder, std::strerror(errno));
        return kExitFailure;
    }
    // Without resources the links get their fallback names.
    auto resources = ZELShell::LoadShellResources();
    int status = kExitSuccess;
    for (const Script& s : kScripts) {
        const std::string link =
            folder + "/" + LinkName(resources ? resources->loadString(s.nameId) : u"", s.fallbackName);
        const std::string target = scripts + s.file;
        // Reads the link's text without following it, so a link whose target has vanished is still
        // recognised. The part before "/share/zel/nautilus/" is not compared, so links made from
        // another install location count as ours too.
        const std::string current = LinkTarget(link);
        // Only our own links are touched; a user's file of the same name stays.
        const bool ours = !current.empty() && current.size() > 14 &&
                          current.compare(current.size() - std::strlen(s.file), std::string::npos, s.file) == 0 &&
                          current.find("/share/zel/nautilus/") != std::string::npos;
        // A name that is absent or not ours is passed over silently and does not count as a
        // failure.
        if (action == "remove") {
            if (ours && ::unlink(link.c_str()) != 0) {
                ReportFileError(link, std::strerror(errno));
                // The failure is kept for the exit code while the loop goes on to the other links.
                status = kExitFailure;
            }
            continue;
        }
        // symlink does not replace an existing name, so our old link has to go first; this also
        // lets a repeated install point the links at a new location.
        if (ours)
            ::unlink(link.c_str());
        if (::symlink(target.c_str(), link.c_str()) != 0) {
            ReportFileError(link, errno == EEXIST ? "exists and is not ours; left alone" : std::strerror(errno));
            status = kExitFailure;
        }
    }
    return status;
}
