#include "package_thumbnail.h"

namespace ZELShell {

zelplatform::BitmapPtr ReadPackageThumbnail(const ZELCore::ZELString& /*path*/) {
    // Packages cannot be read yet, so no package has a usable thumbnail and
    // every caller gets the fallback picture. Once the package reader and the
    // image decoder exist, this walks the sections in manifest order, copies
    // each "thumbnail" resource to a private temporary file (created
    // exclusively under a unique name, never a fixed shared one), decodes it,
    // removes the file and returns the first picture that decodes.
    return nullptr;
}

}  // namespace ZELShell
