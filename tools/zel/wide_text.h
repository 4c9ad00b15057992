#pragma once

// UTF-8 command-line text to and from the wide text of the component's
// interfaces, and absolute paths, for the desktop subcommands.

#include "zelcore/ZELString.h"

#include <string>
#include <cstdlib>
#include <unistd.h>

namespace zeltool {

inline std::u16string Wide(const std::string& utf8) {
    const ZELCore::ZELString text(utf8.c_str());
    const char16_t* units = text;
    return units ? std::u16string(units) : std::u16string();
}

inline std::string Narrow(const std::u16string& wide) { return ZELCore::ZELString(wide.c_str()).toUTF8(); }

// `path` made absolute against the working folder, without resolving
// links: the name the user gave stays recognisable.
inline std::string AbsolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/')
        return path;
    std::string cwd;
    if (char* here = ::getcwd(nullptr, 0)) {
        cwd = here;
        ::free(here);
    }
    return cwd.empty() ? path : (cwd == "/" ? "/" : cwd + "/") + path;
}

}  // namespace zeltool
