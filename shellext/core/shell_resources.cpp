#include "zelshell/shell_resources.h"

#include "zelplatform/module_location.h"

namespace ZELShell {

std::string ShellResourcesPath() {
    const std::string binaryDir = zelplatform::directoryOfLoadingBinary();
    if (binaryDir.empty())
        return std::string();
#ifdef _WIN32
    // The resource DLL beside the module.
    return binaryDir + "\\ZELShellExtensionRes.dll";
#else
    return binaryDir + "/../share/zel/ZELShellExtensionRes.txt";
#endif
}

std::unique_ptr<zelplatform::ResourceLibrary> LoadShellResources(std::string* error) {
    const std::string path = ShellResourcesPath();
    if (path.empty()) {
        if (error)
            *error = "cannot find the directory of the running binary";
        return nullptr;
    }
    return zelplatform::loadResourceLibrary(path, error);
}

}  // namespace ZELShell
