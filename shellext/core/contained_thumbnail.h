#pragma once

#include "zelplatform/bitmap.h"
#include "zelcore/ZELString.h"

namespace ZELShell {

// ReadPackageThumbnail run where a fault in the package or imaging code
// (an abort, a crash, a hang, memory exhaustion) cannot end the caller:
// null for any of those, as for a package without a usable thumbnail. The
// copy of each resource goes to a private scratch file, created afresh for
// this call and removed afterwards whatever happened.
// A box of 0 x 0 decodes in full; another box, reduced where that keeps
// the fit (ReadPackageThumbnail).
zelplatform::BitmapPtr ReadPackageThumbnailContained(const ZELCore::ZELString& path,
                                                     std::int32_t boxWidth = 0, std::int32_t boxHeight = 0);

#ifdef _WIN32
// The worker program's work (ZELThumbnailWorker.exe): reads one request
// from standard input, answers with the picture on standard output.
// Answers the worker's exit status.
int RunThumbnailWorker();
#endif

}  // namespace ZELShell
