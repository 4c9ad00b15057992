#pragma once
// The filtered scaling chain: a nearest-neighbour pre-scale where the
// factor is extreme, then horizontal and vertical resampling filters for
// the data model, then a final doubling-style scale for large
// enlargements.

#include <cstdint>

#include "tessa/rows/row_provider.h"

namespace Tessa {

// Answers the outermost provider of the chain for (input, target, code
// 1..6), which owns `input`; `input` itself when the size does not change.
// Null when the input's data model has no resampler (the input is then
// still the caller's). Raises ImageFilterException for an unknown code.
RowProviderInterface* scaleWithResampler(RowProviderInterface* input, const Size& target,
                                         int32_t code);

}  // namespace Tessa
