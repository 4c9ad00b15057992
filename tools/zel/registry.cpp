// zel registry export [KEY]: the registry store in the registry editor's
// export syntax.

#include "cli.h"
#include "subcommands.h"
#include "wide_text.h"

#include "zelplatform/registry.h"

#include <cstdio>
#include <string>

namespace {

using namespace zeltool;

// Reads and changes the registry store at the default path. RunRegistry picks the action from
// argv[1]: set goes to Set, which creates the key and writes one string value, and export is
// handled in place, fetching the text of the whole store or of one key before printing it. Both
// use SplitKey to part a key name into root and path, and both turn a failed status into one
// message, with lastError as its detail.
constexpr const char* kName = "registry";

const char kHelp[] =
    "usage: zel registry export [KEY]\n"
    "       zel registry set KEY NAME TEXT\n"
    "\n"
    "export prints the registry store ($XDG_CONFIG_HOME/zel/registry.reg),\n"
    "or only KEY and all below it (such as 'HKEY_CLASSES_ROOT\\CLSID'), in\n"
    "the registry editor's export syntax. set creates KEY when needed and\n"
    "sets its string value NAME ('@' for the default value) to TEXT.\n"
    "\n"
    "options:\n"
    "  -h, --help   show this help\n";

// "HKEY_CLASSES_ROOT\\A\\B" into its root and path.
bool SplitKey(const std::string& name, zelplatform::RegistryRoot* root, std::string* path) {
    // Only the first backslash divides. In "HKEY_CLASSES_ROOT\CLSID\X" it is at index 17, so the
    // root is the 17 characters before it and the path is "CLSID\X". Without a backslash find
    // gives npos, substr then takes the whole name as root, and the path is empty.
    const std::size_t slash = name.find('\\');
    if (!zelplatform::parseRegistryRoot(name.substr(0, slash), root))
        return false;
    *path = slash == std::string::npos ? std::string() : name.substr(slash + 1);
    return true;
}

int Set(zelplatform::Registry& registry, const std::string& store, int argc, char** argv) {
    // The count includes "registry" and "set" themselves, so TEXT with spaces must be quoted into
    // one argument.
    if (argc != 5)
        return ReportUsageError(kName, "expected set KEY NAME TEXT");
    zelplatform::RegistryRoot root;
    std::string path;
    if (!SplitKey(argv[2], &root, &path))
        return ReportUsageError(kName, std::string("unknown root in '") + argv[2] + "'");
    const std::string name = argv[3];
    std::unique_ptr<zelplatform::RegistryKey> key;
    zelplatform::RegistryStatus status =
        registry.createKey(root, Wide(path), zelplatform::kRegistryReadWrite, &key);
    // key is used only after createKey succeeded, and a failure of either step ends in the same
    // check below. Since "@" stands for the default value, a value really named "@" cannot be set
    // this way.
    if (status == zelplatform::RegistryStatus::kOk)
        status = key->setString(name == "@" ? std::u16string() : Wide(name), Wide(argv[4]));
    if (status != zelplatform::RegistryStatus::kOk) {
        const std::string detail = registry.lastError();
        // A bad name lies in the KEY typed, so that is what the message names; other failures are
        // put down to the store file.
        ReportFileError(status == zelplatform::RegistryStatus::kInvalidName ? std::string(argv[2]) : store,
                        std::string(zelplatform::registryStatusText(status)) +
                            (detail.empty() ? "" : " (" + detail + ")"));
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace

int RunRegistry(int argc, char** argv) {
    if (argc < 2)
        return ReportUsageError(kName, "expected export");
    const std::string action = argv[1];
    // Help is looked for here and after export. After set, arguments count by position, so "set
    // -h" is a usage error.
    if (action == "-h" || action == "--help") {
        std::fputs(kHelp, stdout);
        return kExitSuccess;
    }
    if (action != "export" && action != "set")
        return ReportUsageError(kName, "unknown action '" + action + "'");
    if (action == "set") {
        const std::string store = zelplatform::defaultRegistryStorePath();
        if (store.empty()) {
            ReportFileError("registry", "neither XDG_CONFIG_HOME nor HOME is set");
            return kExitFailure;
        }
        auto registry = zelplatform::openRegistryStore(store);
        return Set(*registry, store, argc, argv);
    }
    std::string keyName;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(kHelp, stdout);
            return kExitSuccess;
        }
        // An empty argument leaves keyName empty, so export "" prints the whole store, as if no
        // KEY had been given.
        if (!keyName.empty())
            return ReportUsageError(kName, "unexpected argument '" + arg + "'");
        keyName = arg;
    }
    const std::string store = zelplatform::defaultRegistryStorePath();
    if (store.empty()) {
        ReportFileError("registry", "neither XDG_CONFIG_HOME nor HOME is set");
        return kExitFailure;
    }
    auto registry = zelplatform::openRegistryStore(store);
    // Left unset unless a KEY was given, which is why exportText gets a null pointer in its place
    // for the whole store.
    zelplatform::RegistryRoot root;
    std::string path;
    const bool oneKey = !keyName.empty();
    if (oneKey && !SplitKey(keyName, &root, &path))
        return ReportUsageError(kName, "unknown root in '" + keyName + "'");
    std::string text;
    const zelplatform::RegistryStatus status = registry->exportText(oneKey ? &root : nullptr, Wide(path), &text);
    if (status != zelplatform::RegistryStatus::kOk) {
        const std::string detail = registry->lastError();
        // A key that is not there is the argument's matter, so KEY is named instead of the store.
        ReportFileError(oneKey && status == zelplatform::RegistryStatus::kNotFound ? keyName : store,
                        std::string(zelplatform::registryStatusText(status)) +
                            (detail.empty() ? "" : " (" + detail + ")"));
        return kExitFailure;
    }
    std::fputs(text.c_str(), stdout);
    return kExitSuccess;
}
