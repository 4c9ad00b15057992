#include "zelplatform/module_location.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <string>
#include <unistd.h>

namespace zelplatform {

namespace {

std::string realPath(const char* path) {
    char resolved[PATH_MAX];
    return realpath(path, resolved) ? std::string(resolved) : std::string();
}

std::string executablePath() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return std::string();
    return std::string(buffer, std::size_t(n));
}

}  // namespace

std::string directoryOfLoadingBinary() {
    // The binary that holds this function is the one that links the layer.
    // The loader names the main program with an empty string (its dladdr
    // name is only argv[0]), so the main program is taken from the kernel.
    Dl_info info;
    link_map* map = nullptr;
    std::string path;
    if (dladdr1(reinterpret_cast<void*>(&directoryOfLoadingBinary), &info,
                reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) != 0 &&
        map && map->l_name && map->l_name[0] != '\0')
        path = realPath(map->l_name);
    else
        path = executablePath();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace zelplatform
