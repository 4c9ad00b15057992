#pragma once
// The filters a scaled row provider is built from. Both take ownership of
// `input` (also when they raise).

#include <cstdint>

#include "tessa/rows/row_provider.h"

namespace Tessa {

// Scales to `target` (resampler 0: the plain scale). Raises
// FileDescriptorException code 9 while the scaling filters are not part
// of this build.
RowProviderInterface* createScaledProvider(RowProviderInterface* input, const Size& target,
                                           int32_t resampler);

// Wraps in a ReorientFilter for the orientation code.
RowProviderInterface* createReorientedProvider(RowProviderInterface* input, int32_t orientation);

}  // namespace Tessa
