/*
 * Finds the path of the binary that holds this code by asking the dynamic linker which loaded
 * object contains a function defined here. The result has its links resolved; it is empty when
 * that fails.
 */
#include "zelplatform/module_location.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <memory>
#include <unistd.h>

namespace zelplatform {

std::string pathOfLoadingBinary() {
    Dl_info info;
    link_map* map = nullptr;
    std::string name;
    // The main program's link map usually has an empty name, so that case falls back to the
    // running executable.
    if (dladdr1(reinterpret_cast<void*>(&pathOfLoadingBinary), &info, reinterpret_cast<void**>(&map),
                RTLD_DL_LINKMAP) != 0 &&
        map && map->l_name && map->l_name[0] != '\0')
        name = map->l_name;
    else
        name = "/proc/self/exe";
    // realpath with a null buffer allocates the whole length.
    std::unique_ptr<char, void (*)(void*)> resolved(::realpath(name.c_str(), nullptr), std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

}  // namespace zelplatform
