#pragma once

#include "tessa/tessa_export.h"

// A pull source of image rows, top row first.
//
// Consumer loop: ask bytesPerRow() and getSize(), make a buffer of at least
// bytesPerRow() bytes, then while rowsRemaining() > 0 call getNextRow().
// A chain of providers is destroyed by deleting its outermost provider.

#include <cstdint>

#include "tessa/rows/data_buffer.h"

namespace Tessa {

class DataModel;

// A width and height in pixels.
struct TESSA_EXPORT Size {
  int32_t width = 0;
  int32_t height = 0;
};

// A pixel position: column x, row y.
struct TESSA_EXPORT Point {
  int32_t x = 0;
  int32_t y = 0;
};

inline bool operator==(const Size& a, const Size& b) {
  return a.width == b.width && a.height == b.height;
}
inline bool operator!=(const Size& a, const Size& b) { return !(a == b); }

class TESSA_EXPORT RowProviderInterface {
 public:
  virtual ~RowProviderInterface();
  // Writes the next row at the start of `buffer` (at least bytesPerRow()
  // bytes). The answer is not used by callers.
  virtual int32_t getNextRow(DataBuffer& buffer) = 0;
  virtual int32_t rowsRemaining() const = 0;
  virtual void getSize(Size& out) const = 0;
  // Owned by the provider.
  virtual const DataModel& dataModel() const = 0;
  // True when rows carry data only in spans of columns; the rest of the
  // destination row stays unchanged.
  virtual bool hasRowSpans() const = 0;
  virtual bool nextRowSpan(int32_t& first, int32_t& count) = 0;
  virtual void resetRowSpans() = 0;
  virtual int32_t numRowSpans() const = 0;
  virtual int32_t bytesPerRow() const = 0;
  virtual bool isValid() const = 0;

  Size size() const {
    Size s;
    getSize(s);
    return s;
  }
};

}  // namespace Tessa
