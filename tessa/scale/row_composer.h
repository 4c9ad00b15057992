#pragma once
// A row provider that can pass over a row without delivering it, so that
// a scale reading every n-th row does not decode the others.

namespace Tessa {

class RowComposer {
 public:
  virtual ~RowComposer() = default;
  virtual void skipRow() = 0;
};

}  // namespace Tessa
