// Feeds arbitrary bytes to the thumbnail road as a package file on disk:
// open the package, copy out its thumbnail resources, decode the first that
// decodes with every codec of the build, shrinking its rows into a box as
// they stream. The road runs
// here in the fuzzer's own process rather than in the contained copy that
// the shell uses, so that a fault in it is seen and not merely survived.

#include "support/scratch_dir.h"

#include "zelcore/ZELException.h"
#include "zelshell/imaging_session.h"
#include "zelthumbnail/road.h"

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
        ZELThumbnail::ThumbnailLimits limits = ZELThumbnail::GetThumbnailLimits();
        limits.maxDecodedBytes = 64u << 20;
        ZELThumbnail::SetThumbnailLimits(limits);
        if (!imaging.started())
            std::abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ThumbnailRoad road;
    ZELThumbnail::ThumbnailRequest request;
    request.path = road.dir.write("input.zel", data, size);
    // The box and layout come from the size: odd sizes shrink by nearest
    // pixel as the component does, even sizes average; every third decodes
    // in full.
    request.boxWidth = std::int32_t(1 + size % 97);
    request.boxHeight = std::int32_t(1 + size / 97 % 89);
    request.layout = size % 2 ? ZELThumbnail::ThumbnailLayout::kComponent : ZELThumbnail::ThumbnailLayout::kPad;
    request.decode = size % 3 ? ZELThumbnail::ThumbnailDecode::kReduced : ZELThumbnail::ThumbnailDecode::kFull;
    try {
        const std::optional<ZELThumbnail::Picture> picture =
            ZELThumbnail::ReadThumbnail(request, road.dir.file("TempZELThumbnail"));
        if (picture && !picture->whole())
            std::abort();
    } catch (const ZELCore::ZELException&) {
        // A damaged package; the shell shows the fallback picture.
    }
    return 0;
}
