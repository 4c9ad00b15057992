// ZELThumbnailWorker.exe: answers one thumbnail request of the component
// on Windows, where a fault in decoding a package from outside may end
// this process but never the file manager that asked.

#include "../core/contained_thumbnail.h"

int main() {
    try {
        return ZELShell::RunThumbnailWorker();
    } catch (...) {
        return 1;
    }
}
