#pragma once
// A row iterator whose rows a caller that reads every row once can take
// straight into its own buffer, saving the copy out of the decoder's block.

namespace Tessa {

class DataBuffer;

class RowTakingInterface {
 public:
  virtual ~RowTakingInterface() = default;
  // Writes the current row at the start of the buffer (at least rowBytes()
  // bytes), as copyRow does; copyRow of a row already taken gives zeros.
  virtual void takeRow(DataBuffer& buffer) = 0;
};

}  // namespace Tessa
