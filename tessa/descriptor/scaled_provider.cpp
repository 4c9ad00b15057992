#include "tessa/descriptor/scaled_provider.h"

#include "tessa/rows/reorient_filter.h"
#include "tessa/session/exceptions.h"

namespace Tessa {

RowProviderInterface* createScaledProvider(RowProviderInterface* input, const Size&, int32_t) {
  delete input;
  throw new FileDescriptorException(9, "FileReadDescriptorImp::createScaledRowProvider");
}

RowProviderInterface* createReorientedProvider(RowProviderInterface* input, int32_t orientation) {
  return new ReorientFilter(input, orientation);
}

}  // namespace Tessa
