#pragma once
// The filters a scaled row provider is built from. Both take ownership of
// `input` (also when they raise).

#include <cstdint>

#include "tessa/rows/row_provider.h"

namespace Tessa {

// Added to a resampler code: decode at a reduced size that still covers
// the target (where the frame can), then scale with the code's filter.
inline constexpr int32_t kReducedDecodeFlag = 0x100;

// Scales to `target` (resampler 0: the plain scale, 1..6 the filtered
// chain). Null when the input's data model has no resampler.
RowProviderInterface* createScaledProvider(RowProviderInterface* input, const Size& target,
                                           int32_t resampler);

// Wraps in a ReorientFilter for the orientation code.
RowProviderInterface* createReorientedProvider(RowProviderInterface* input, int32_t orientation);

}  // namespace Tessa
