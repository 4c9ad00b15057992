/*
 * Picks the filter that scales or reorients a provider's rows and returns it as a new provider
 * wrapped around the input.
 */
#include "tessa/descriptor/scaled_provider.h"

#include "tessa/rows/reorient_filter.h"
#include "tessa/scale/resampler.h"
#include "tessa/scale/scale.h"
#include "tessa/scale/scale_with_resampler.h"
#include "tessa/session/exceptions.h"

namespace Tessa {

RowProviderInterface* createScaledProvider(RowProviderInterface* input, const Size& target,
                                           int32_t resampler) {
  if (resampler == kResamplePlain) return new Scale(input, target);
  RowProviderInterface* scaled = scaleWithResampler(input, target, resampler);
  // A null result leaves no filter to own the input, so it is deleted here; the caller must not
  // use it afterwards.
  if (!scaled) delete input;
  return scaled;
}

RowProviderInterface* createReorientedProvider(RowProviderInterface* input, int32_t orientation) {
  return new ReorientFilter(input, orientation);
}

}  // namespace Tessa
