#pragma once

#include <cstdint>

namespace ZELCore {

// Arithmetic on sizes, counts and offsets that come from outside. Each
// helper stores the result and answers false instead of wrapping around.

inline bool checkedAdd(uint64_t a, uint64_t b, uint64_t* result) {
    return !__builtin_add_overflow(a, b, result);
}

inline bool checkedMul(uint64_t a, uint64_t b, uint64_t* result) {
    return !__builtin_mul_overflow(a, b, result);
}

inline bool checkedSub(uint64_t a, uint64_t b, uint64_t* result) {
    if (b > a)
        return false;
    *result = a - b;
    return true;
}

// True when [offset, offset + length) lies inside a block of `size` bytes.
inline bool rangeFits(uint64_t offset, uint64_t length, uint64_t size) {
    uint64_t end = 0;
    return checkedAdd(offset, length, &end) && end <= size;
}

} // namespace ZELCore
