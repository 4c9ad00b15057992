#pragma once
// A row provider that can pass over its next row without delivering it, for
// consumers that keep only some rows (a nearest-pixel shrink): the row is
// still decoded, so a damaged file fails as it would, but never copied out.

#include <cstdint>

namespace Tessa {

class RowSkippingInterface {
 public:
  virtual ~RowSkippingInterface() = default;
  // Consumes the next row as getNextRow would, without writing it anywhere.
  virtual void skipNextRow() = 0;
};

}  // namespace Tessa
