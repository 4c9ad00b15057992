// Decodes arbitrary bytes as a picture: identification among the build's
// codecs, reading, and the layout as a device-independent bitmap; or the
// thumbnail road's streamed shrink of the picture file.
// Runs in this process (not contained), so that every fault shows.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "tessa/session/exceptions.h"
#include "zelcore/ZELString.h"
#include "zelplatform/handles.h"
#include "zelshell/image_bitmap.h"
#include "zelshell/imaging_session.h"
#include "zelshell/thumbnail_limits.h"
#include "zelthumbnail/road.h"

namespace {

struct Setup {
    Setup() {
        ZELShell::ThumbnailLimits limits = ZELShell::GetThumbnailLimits();
        limits.maxDecodedBytes = 64u * 1024 * 1024;  // within the fuzzer's memory
        ZELShell::SetThumbnailLimits(limits);
        char pattern[] = "/tmp/image-bitmap-fuzz-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd >= 0)
            close(fd);
        path = pattern;
        widePath = ZELCore::ZELString(path.c_str());
    }
    ~Setup() { std::remove(path.c_str()); }
    ZELShell::ImagingSession imaging;
    std::string path;
    ZELCore::ZELString widePath;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    if (std::FILE* f = std::fopen(setup.path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    // Odd sizes take the thumbnail road, which shrinks the rows to a box
    // while they stream; the box comes from the size too.
    HBITMAP bitmap = nullptr;
    if (size % 2 == 0) {
        try {
            ZELShell::CreateBitmapFromFile(&bitmap, setup.widePath, nullptr);
        } catch (Tessa::TESSAException* e) {
            delete e;
        }
    } else {
        ZELThumbnail::ThumbnailRequest request;
        request.path = setup.path;
        request.source = ZELThumbnail::ThumbnailSource::kPicture;
        request.boxWidth = std::int32_t(1 + size % 97);
        request.boxHeight = std::int32_t(1 + size / 97 % 89);
        request.layout = size % 4 == 1 ? ZELThumbnail::ThumbnailLayout::kComponent : ZELThumbnail::ThumbnailLayout::kTight;
        ZELThumbnail::ReadThumbnail(request, std::string());
    }
    zelplatform::adoptHandle(bitmap);
    return 0;
}
