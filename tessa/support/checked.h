#pragma once
// Checked arithmetic for sizes, counts and offsets that come from files.
// Every helper answers false instead of overflowing; results are 64-bit.

#include <cstdint>
#include <limits>

namespace Tessa {

inline bool checkedAdd(int64_t a, int64_t b, int64_t& out) {
  return !__builtin_add_overflow(a, b, &out);
}

inline bool checkedMul(int64_t a, int64_t b, int64_t& out) {
  return !__builtin_mul_overflow(a, b, &out);
}

// a * b + c, all checked.
inline bool checkedMulAdd(int64_t a, int64_t b, int64_t c, int64_t& out) {
  int64_t product = 0;
  return checkedMul(a, b, product) && checkedAdd(product, c, out);
}

// Narrowing to a signed 32-bit count, refused when it does not fit.
inline bool fitsInt32(int64_t v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

}  // namespace Tessa
