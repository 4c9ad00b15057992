#pragma once
// A frame that decodes directly at 1/2, 1/4 or 1/8 of its size (JPEG's
// scaled inverse transform). Its reduced iterators have the frame's data
// model and the usual row contract; only their size differs.

#include <cstdint>

#include "tessa/rows/row_provider.h"

namespace Tessa {

class DataModel;
class RowIteratorInterface;

class ReducedDecodeInterface {
 public:
  virtual ~ReducedDecodeInterface() = default;
  // The size at 1/denominator; false for a denominator other than 2, 4, 8.
  virtual bool reducedSize(int32_t denominator, Size& out) const = 0;
  // A new iterator decoding at 1/denominator, or null when the frame gives
  // no iterator.
  virtual RowIteratorInterface* createReducedRowIterator(const DataModel& model,
                                                         int32_t denominator) = 0;
};

}  // namespace Tessa
