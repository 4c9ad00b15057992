#pragma once

#include "zelplatform/bitmap.h"
#include "zelcore/ZELString.h"

namespace ZELShell {

// ReadPackageThumbnail run where a fault in the package or imaging code
// (an abort, a crash, a hang, memory exhaustion) cannot end the caller:
// null for any of those, as for a package without a usable thumbnail. The
// copy of each resource goes to a private scratch file, created afresh for
// this call and removed afterwards whatever happened.
zelplatform::BitmapPtr ReadPackageThumbnailContained(const ZELCore::ZELString& path);

}  // namespace ZELShell
