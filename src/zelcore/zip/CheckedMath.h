#pragma once
// Arithmetic on sizes, counts and offsets that come from archives. Every sum
// or product of untrusted numbers goes through these so that a wrap-around
// shows up as a failed check instead of a wrong position.

#include <cstdint>
#include <optional>

namespace ZELCore {
namespace zip {

inline std::optional<uint64_t> checkedAdd(uint64_t a, uint64_t b)
{
    uint64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return std::nullopt;
    return sum;
}

inline std::optional<uint64_t> checkedAdd(uint64_t a, uint64_t b, uint64_t c)
{
    auto ab = checkedAdd(a, b);
    return ab ? checkedAdd(*ab, c) : std::nullopt;
}

inline std::optional<uint64_t> checkedMul(uint64_t a, uint64_t b)
{
    uint64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        return std::nullopt;
    return product;
}

// True when [offset, offset + length) lies inside [begin, end).
inline bool rangeWithin(uint64_t offset, uint64_t length, uint64_t begin, uint64_t end)
{
    auto stop = checkedAdd(offset, length);
    return stop && offset >= begin && *stop <= end;
}

} // namespace zip
} // namespace ZELCore
