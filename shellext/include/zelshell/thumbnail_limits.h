#pragma once

// The component's thumbnail bounds are the road's process-wide defaults.

#include "zelthumbnail/limits.h"

namespace ZELShell {

using ZELThumbnail::GetThumbnailLimits;
using ZELThumbnail::SetThumbnailLimits;
using ZELThumbnail::ThumbnailLimits;

}  // namespace ZELShell
