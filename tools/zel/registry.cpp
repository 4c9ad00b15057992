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

constexpr const char* kName = "registry";

const char kHelp[] =
    "usage: zel registry export [KEY]\n"
    "\n"
    "Prints the registry store ($XDG_CONFIG_HOME/zel/registry.reg), or only\n"
    "KEY and all below it (such as 'HKEY_CLASSES_ROOT\\CLSID'), in the\n"
    "registry editor's export syntax.\n"
    "\n"
    "options:\n"
    "  -h, --help   show this help\n";

}  // namespace

int RunRegistry(int argc, char** argv) {
    if (argc < 2)
        return ReportUsageError(kName, "expected export");
    const std::string action = argv[1];
    if (action == "-h" || action == "--help") {
        std::fputs(kHelp, stdout);
        return kExitSuccess;
    }
    if (action != "export")
        return ReportUsageError(kName, "unknown action '" + action + "'");
    std::string keyName;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(kHelp, stdout);
            return kExitSuccess;
        }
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
    zelplatform::RegistryRoot root;
    std::string path;
    const bool oneKey = !keyName.empty();
    if (oneKey) {
        const std::size_t slash = keyName.find('\\');
        if (!zelplatform::parseRegistryRoot(keyName.substr(0, slash), &root))
            return ReportUsageError(kName, "unknown root in '" + keyName + "'");
        if (slash != std::string::npos)
            path = keyName.substr(slash + 1);
    }
    std::string text;
    const zelplatform::RegistryStatus status = registry->exportText(oneKey ? &root : nullptr, Wide(path), &text);
    if (status != zelplatform::RegistryStatus::kOk) {
        const std::string detail = registry->lastError();
        ReportFileError(oneKey && status == zelplatform::RegistryStatus::kNotFound ? keyName : store,
                        std::string(zelplatform::registryStatusText(status)) +
                            (detail.empty() ? "" : " (" + detail + ")"));
        return kExitFailure;
    }
    std::fputs(text.c_str(), stdout);
    return kExitSuccess;
}
