#pragma once
// What a frame's row iterators could not decode. A codec that delivers
// rows it could not read whole (filled with a neutral value, as damaged
// files are read) records the first such row here; a frame that offers
// DecodeDamageInterface lets its caller tell a whole picture from one cut
// short.

#include <cstdint>
#include <memory>

namespace Tessa {

class DecodeDamage {
 public:
  // A row, counted in the order the file stores the rows, could not be
  // decoded whole.
  void lose(int64_t storedRow) {
    if (storedRow < 0) storedRow = 0;
    if (intact_ < 0 || storedRow < intact_) intact_ = storedRow;
  }
  bool damaged() const { return intact_ >= 0; }
  // The rows the file holds whole before the first lost one; -1 when
  // nothing was lost.
  int64_t rowsIntact() const { return intact_; }

 private:
  int64_t intact_ = -1;
};

// Offered by read frames (through dynamic_cast) whose iterators record
// their damage. The record covers every iterator the frame made.
class DecodeDamageInterface {
 public:
  virtual ~DecodeDamageInterface() = default;
  virtual const DecodeDamage& decodeDamage() const = 0;
};

}  // namespace Tessa
