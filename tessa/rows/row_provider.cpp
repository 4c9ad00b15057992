/*
 * Defines the virtual destructor through which deleting an outermost provider works.
 */
#include "tessa/rows/row_provider.h"

namespace Tessa {

RowProviderInterface::~RowProviderInterface() = default;

}  // namespace Tessa
