#pragma once

#include "zelcore/ZELCoreExport.h"

#include <functional>

#include "zelcore/ZELString.h"

namespace ZELCore {

// Key comparisons and header keys for the skip lists.

// Zero-terminated wide text, compared by 16-bit code unit; a null pointer
// counts as empty text.
struct ZELCORE_EXPORT tZELWCharCompareEqual {
    bool operator()(const char16_t* a, const char16_t* b) const {
        if (a == b)
            return true;
        if (!a)
            a = u"";
        if (!b)
            b = u"";
        while (*a && *a == *b) {
            ++a;
            ++b;
        }
        return *a == *b;
    }
};

struct ZELCORE_EXPORT tZELWCharCompareLess {
    bool operator()(const char16_t* a, const char16_t* b) const {
        if (!a)
            a = u"";
        if (!b)
            b = u"";
        while (*a && *a == *b) {
            ++a;
            ++b;
        }
        return *a < *b;
    }
};

// Equality and order of the key type itself: ZELString's operators, or
// the address for pointers.
template <typename K>
struct tZELCompareEqual {
    bool operator()(const K& a, const K& b) const { return a == b; }
};

template <typename K>
struct tZELCompareLess {
    bool operator()(const K& a, const K& b) const { return std::less<K>()(a, b); }
};

// The null pointer.
template <typename K>
struct tZELDefinedEmpty {
    K operator()() const { return K(); }
};

struct ZELCORE_EXPORT tZELStringDefinedEmpty {
    ZELString operator()() const { return ZELString(); }
};

} // namespace ZELCore
