/*
 * Loads a library by its UTF-8 name and looks up its symbols. The object owns the module and frees
 * it when destroyed, so pointers from symbol must not outlive it. A symbol that is not found gives
 * null.
 */
#include "zelplatform/shared_library.h"

#include "wide_text.h"

#include <windows.h>

namespace zelplatform {

std::unique_ptr<SharedLibrary> SharedLibrary::load(const std::string& name) {
    std::wstring wide;
    if (name.empty() || !utf8ToWide(name, wide))
        return nullptr;
    HMODULE handle = LoadLibraryW(wide.c_str());
    if (!handle)
        return nullptr;
    return std::unique_ptr<SharedLibrary>(new SharedLibrary(handle));
}

SharedLibrary::~SharedLibrary() { FreeLibrary(static_cast<HMODULE>(handle_)); }

void* SharedLibrary::symbol(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace zelplatform
