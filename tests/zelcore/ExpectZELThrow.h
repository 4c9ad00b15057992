#pragma once

#include <gtest/gtest.h>

#include <string>

#include "zelcore/ZELException.h"

// Expects `statement` to throw `Type` with exactly `text` as its message and
// `function` as its operation name.
#define EXPECT_ZEL_THROW(statement, Type, text, functionName)                         \
    do {                                                                              \
        bool thrown_ = false;                                                         \
        try {                                                                         \
            statement;                                                                \
        } catch (const Type& e_) {                                                    \
            thrown_ = true;                                                           \
            EXPECT_EQ(std::u16string(e_.message()), std::u16string(text));            \
            EXPECT_STREQ(e_.function(), functionName);                                \
        }                                                                             \
        EXPECT_TRUE(thrown_) << "expected " #Type " from " #statement;                \
    } while (0)
