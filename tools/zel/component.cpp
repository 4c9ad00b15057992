// zel component register|unregister|create [MODULE|CLASS]: the module's
// registration entry points, and creating the component by its class
// identifier as a file manager does.

#include "cli.h"
#include "subcommands.h"
#include "wide_text.h"

#include "shellext/zel_shell_ext.h"
#include "zelplatform/class_activation.h"
#include "zelplatform/context_menu.h"
#include "zelplatform/module_location.h"
#include "zelplatform/registry.h"
#include "zelplatform/shared_library.h"
#include "zelplatform/shell_interfaces.h"

#include <cstdio>
#include <string>

namespace {

using namespace zeltool;

constexpr const char* kName = "component";

const char kHelp[] =
    "usage: zel component register [MODULE]\n"
    "       zel component unregister [MODULE]\n"
    "       zel component create\n"
    "\n"
    "register and unregister load the component module (by default the\n"
    "one installed beside this tool, lib/" ZEL_SHELL_MODULE_NAME ") and call\n"
    "its DllRegisterServer or DllUnregisterServer, which write to or remove\n"
    "from the registry store ($XDG_CONFIG_HOME/zel/registry.reg).\n"
    "create finds the module through the store's class registration, loads\n"
    "it and creates the component, as a file manager would.\n"
    "\n"
    "options:\n"
    "  -h, --help   show this help\n";

// The cast shows a negative HRESULT as its plain 32 bits; ten characters and the terminator fit
// the buffer.
std::string HexResult(HRESULT hr) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", unsigned(hr));
    return buffer;
}

// Loads the module, looks the entry point up by name and calls it, with a separate message for
// each way this can fail. The library is held in a local until the return, so the function's code
// stays loaded during the call.
int CallEntryPoint(const std::string& module, const char* entry) {
    auto library = zelplatform::SharedLibrary::load(module);
    if (!library) {
        ReportFileError(module, "cannot be loaded");
        return kExitFailure;
    }
    HRESULT (*function)() = nullptr;
    if (!library->bind(entry, function)) {
        ReportFileError(module, std::string("has no ") + entry);
        return kExitFailure;
    }
    const HRESULT hr = function();
    if (FAILED(hr)) {
        ReportFileError(module, std::string(entry) + " failed (" + HexResult(hr) + "); see " +
                                    zelplatform::defaultRegistryStorePath());
        return kExitFailure;
    }
    return kExitSuccess;
}

// Goes through the registration in the store rather than a module path, so it tests what register
// wrote as well as the component itself.
int Create() {
    const std::string store = zelplatform::defaultRegistryStorePath();
    auto registry = zelplatform::openRegistryStore(store);
    // Receives the library that holds the object's code. It is let go only on return, so each
    // Release below must come before that.
    std::unique_ptr<zelplatform::SharedLibrary> module;
    void* out = nullptr;
    std::string error;
    const CLSID classId = ZEL_CLSID_ZELSHELLEXT_INIT;
    // Asks for IUnknown alone, so that a component lacking one of the interfaces below is still
    // created and can be reported on.
    const HRESULT hr = zelplatform::createInstanceOfClass(*registry, classId, IID_IUnknown, &out, &module, &error);
    if (FAILED(hr)) {
        ReportFileError(store, "cannot create " + Narrow(zelplatform::guidToString(classId)) + ": " + error);
        return kExitFailure;
    }
    auto* object = static_cast<IUnknown*>(out);
    struct Named {
        const char* name;
        IID iid;
    } const interfaces[] = {{"IShellExtInit", IID_IShellExtInit},
                            {"IContextMenu", IID_IContextMenu},
                            {"IPersistFile", IID_IPersistFile},
                            {"IExtractImage", IID_IExtractImage}};
    std::printf("created %s\n", Narrow(zelplatform::guidToString(classId)).c_str());
    for (const Named& n : interfaces) {
        void* i = nullptr;
        // An interface that is not answered prints "no" and does not change the exit code.
        const bool answered = object->QueryInterface(n.iid, &i) == S_OK;
        // A successful QueryInterface adds a reference, which is given back at once because only
        // the answer matters.
        if (answered)
            static_cast<IUnknown*>(i)->Release();
        std::printf("%s %s\n", n.name, answered ? "yes" : "no");
    }
    // Gives up the reference from the creation while the module is still loaded.
    object->Release();
    return kExitSuccess;
}

}  // namespace

// Arguments are read in full before anything is loaded, so a help option after the action still
// only prints the help.
int RunComponent(int argc, char** argv) {
    if (argc < 2)
        return ReportUsageError(kName, "expected register, unregister or create");
    const std::string action = argv[1];
    if (action == "-h" || action == "--help") {
        std::fputs(kHelp, stdout);
        return kExitSuccess;
    }
    std::string module;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(kHelp, stdout);
            return kExitSuccess;
        }
        // One module at most, and none for create, which finds its own through the store. This
        // comes before the action is checked, so "foo a b" complains about 'b' and not about
        // 'foo'.
        if (!module.empty() || action == "create")
            return ReportUsageError(kName, "unexpected argument '" + arg + "'");
        module = arg;
    }
    if (action == "create")
        return Create();
    if (action != "register" && action != "unregister")
        return ReportUsageError(kName, "unknown action '" + action + "'");
    // The default is relative to the tool's own folder, not the working directory, so an
    // installation can be moved as a whole.
    if (module.empty())
        module = zelplatform::directoryOfLoadingBinary() + "/../lib/" ZEL_SHELL_MODULE_NAME;
    // A bare name would be looked up on the loader's path, not here.
    module = AbsolutePath(module);
    // Only register and unregister get this far, so whatever is not the first is the second.
    return CallEntryPoint(module, action == "register" ? "DllRegisterServer" : "DllUnregisterServer");
}
