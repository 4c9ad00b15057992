#pragma once

#include "zelcore/ZELSkipList.h"
#include "zelcore/ZELString.h"

namespace ZELCore {

// Keyed by zero-terminated wide text. The key is borrowed: the list keeps
// the pointer, so the text must live as long as the entry (usually it is
// owned by the value object).
template <typename V>
class ZELWCharKeySkipList
    : public ZELSkipList<const char16_t*, V, tZELWCharCompareEqual, tZELWCharCompareLess,
                         tZELDefinedEmpty<const char16_t*>> {
public:
    ~ZELWCharKeySkipList() override = default;
};

// Keyed by ZELString; the key is copied into the entry.
template <typename V>
class ZELStringKeySkipList
    : public ZELSkipList<ZELString, V, tZELCompareEqual<ZELString>, tZELCompareLess<ZELString>,
                         tZELStringDefinedEmpty> {
public:
    ~ZELStringKeySkipList() override = default;
};

} // namespace ZELCore
