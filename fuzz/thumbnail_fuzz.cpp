// Feeds arbitrary bytes to the thumbnail road as a package file on disk:
// open the package, find its thumbnail resources, decode the first that
// decodes and fit it into a box. Whatever the input, a picture must come
// back, and nothing may fault on the way.

#include "support/scratch_file.h"

#include "zelcore/ZELString.h"
#include "zelshell/thumbnail.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zelfuzz::ScratchFile package("input.zel");
    const std::string& path = package.write(data, size);
    const zelplatform::BitmapPtr picture =
        ZELShell::ExtractThumbnail(ZELCore::ZELString(path.c_str()), 256, 256, nullptr);
    if (!picture)
        std::abort();  // documented to give a picture short of running out of memory
    return 0;
}
