/*
 * Wraps a dynamically loaded library; destroying the object calls dlclose, so symbols obtained
 * from it must not be used after that.
 */
#include "zelplatform/shared_library.h"

#include <dlfcn.h>

namespace zelplatform {

std::unique_ptr<SharedLibrary> SharedLibrary::load(const std::string& name) {
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    return std::unique_ptr<SharedLibrary>(new SharedLibrary(handle));
}

SharedLibrary::~SharedLibrary() {
    dlclose(handle_);
}

void* SharedLibrary::symbol(const char* name) const {
    return dlsym(handle_, name);
}

}  // namespace zelplatform
