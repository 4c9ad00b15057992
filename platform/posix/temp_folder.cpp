#include "zelplatform/temp_folder.h"

#include <cstdlib>
#include <sys/stat.h>

namespace zelplatform {

namespace {

bool isDirectory(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string temporaryFolder() {
    // TMPDIR is the user's choice when it names an absolute, existing folder.
    std::string folder = "/tmp";
    const char* chosen = std::getenv("TMPDIR");
    if (chosen && chosen[0] == '/' && isDirectory(chosen))
        folder = chosen;
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

}  // namespace zelplatform
