// Feeds arbitrary bytes to the thumbnail road as a package file on disk:
// open the package, copy out its thumbnail resources, decode the first that
// decodes with every codec of the build and fit it into a box. The road runs
// here in the fuzzer's own process rather than in the contained copy that
// the shell uses, so that a fault in it is seen and not merely survived.

#include "support/scratch_dir.h"

#include "package_thumbnail.h"
#include "zelcore/ZELException.h"
#include "zelcore/ZELString.h"
#include "zelshell/imaging_session.h"
#include "zelshell/thumbnail.h"
#include "zelshell/thumbnail_limits.h"
#include "tessa/session/exceptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct ThumbnailRoad {
    zelfuzz::ScratchDir dir;
    ZELShell::ImagingSession imaging;
    ThumbnailRoad() {
        // Pictures over the bound are skipped as undecodable; this one keeps
        // the decoded copies well within the fuzzer's memory limit.
        ZELShell::ThumbnailLimits limits = ZELShell::GetThumbnailLimits();
        limits.maxDecodedBytes = 64u << 20;
        ZELShell::SetThumbnailLimits(limits);
        if (!imaging.started())
            std::abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ThumbnailRoad road;
    const ZELCore::ZELString package(road.dir.write("input.zel", data, size).c_str());
    try {
        // Odd sizes decode for a 96 x 96 box, reduced and shrunk while the
        // rows stream, as the shell's thumbnails do; even sizes in full.
        const std::int32_t box = size % 2 ? 96 : 0;
        const zelplatform::BitmapPtr picture =
            ZELShell::ReadPackageThumbnail(package, road.dir.file("TempZELThumbnail"), box, box);
        if (picture && !ZELShell::ComposeThumbnail(*picture, 96, 96))
            std::abort();  // fitting fails only when out of memory
    } catch (const ZELCore::ZELException&) {
        // A damaged package; the shell shows the fallback picture.
    }
    return 0;
}
