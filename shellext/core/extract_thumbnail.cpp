#include "zelshell/thumbnail.h"

#include "zelshell/resource_ids.h"

namespace ZELShell {

namespace {

// What the caller gets when there is neither a package picture nor a
// fallback picture (the resource library is missing, or has no bitmap 110),
// or when the fitted picture cannot be made: one white pixel, a valid
// bitmap that shows nothing.
zelplatform::BitmapPtr BlankPicture() {
    const unsigned char white[4] = {0xFF, 0xFF, 0xFF, 0};
    return zelplatform::createBitmap(1, 1, 1, 32, white, sizeof white);
}

}  // namespace

zelplatform::BitmapPtr ExtractThumbnail(const ZELCore::ZELString& path, std::int32_t width,
                                        std::int32_t height,
                                        const zelplatform::ResourceLibrary* resources,
                                        ThumbnailDecode decode) {
    try {
        zelplatform::BitmapPtr source;
        try {
            source = decode == ThumbnailDecode::kReduced ? PackageThumbnail(path, width, height)
                                                         : PackageThumbnail(path);
        } catch (...) {
            // A missing, damaged or unreadable package gets the fallback.
            source.reset();
        }
        if (!source && resources)
            source = resources->loadBitmap(kBitmapFallbackThumbnail);
        if (!source)
            source = BlankPicture();
        if (source) {
            if (zelplatform::BitmapPtr result = ComposeThumbnail(*source, width, height))
                return result;
        }
    } catch (...) {
        // Out of memory while loading or fitting: fall through to the blank.
    }
    return BlankPicture();
}

}  // namespace ZELShell
