/*
 * Checks that the exception classes keep the values they are given, limit the message length and
 * report their own class names.
 */
#include <gtest/gtest.h>

#include <string>

#include "zelcore/ZELException.h"

using namespace ZELCore;

// Catching through the base class shows that type() still answers the thrown class. The file is
// matched by a search, because the path before its name depends on how the test was built.
TEST(ZELException, CarriesItsFourValues) {
    try {
        ZEL_THROW(ZELIOException, u"File read error", "ZELCore::Something::read");
    } catch (const ZELException& e) {
        EXPECT_EQ(std::u16string(e.message()), u"File read error");
        EXPECT_STREQ(e.function(), "ZELCore::Something::read");
        EXPECT_NE(std::u16string(e.file()).find(u"ExceptionTest.cpp"), std::u16string::npos);
        EXPECT_GT(e.line(), 0);
        EXPECT_EQ(std::u16string(e.type()), u"ZELIOException");
    }
}

// The 600 characters must be cut to the first 511, and a copy must hold the same text.
TEST(ZELException, KeepsAtMost511CharactersAndCopiesThem) {
    std::u16string longText(600, u'x');
    ZELOverflowException e(longText.c_str(), "f", u"file", 1);
    EXPECT_EQ(std::u16string(e.message()), longText.substr(0, 511));
    ZELOverflowException copy(e);
    EXPECT_EQ(std::u16string(copy.message()), longText.substr(0, 511));

    // A null message is accepted and reads as empty text.
    ZELMemoryException empty(nullptr, "f", u"file", 1);
    EXPECT_EQ(std::u16string(empty.message()), u"");
}

// The table holds references to the base class, so the exceptions are named locals that outlive it
// and keep their own types. A new exception class needs both an object and a row here.
TEST(ZELException, EveryClassAnswersItsOwnName) {
    struct Row {
        const ZELException& e;
        const char16_t* name;
    };
    const char16_t* f = u"f";
    ZELMemoryException a(u"", "", f, 0);
    ZELOverflowException b(u"", "", f, 0);
    ZELUnexpectedException c(u"", "", f, 0);
    ZELInvalidArgumentException d(u"", "", f, 0);
    ZELNotImplementedException e(u"", "", f, 0);
    ZELIOException g(u"", "", f, 0);
    ZELDoesNotExistException h(u"", "", f, 0);
    ZELIllegalStateException i(u"", "", f, 0);
    ZELTypeMismatchException j(u"", "", f, 0);
    ZELNullPointerException k(u"", "", f, 0);
    ZELInvalidTypeException l(u"", "", f, 0);
    ZELStringException m(u"", "", f, 0);
    ZELInvalidPasswordException n(u"", "", f, 0);
    const Row rows[] = {
        {a, u"ZELMemoryException"},          {b, u"ZELOverflowException"},
        {c, u"ZELUnexpectedException"},      {d, u"ZELInvalidArgumentException"},
        {e, u"ZELNotImplementedException"},  {g, u"ZELIOException"},
        {h, u"ZELDoesNotExistException"},    {i, u"ZELIllegalStateException"},
        {j, u"ZELTypeMismatchException"},    {k, u"ZELNullPointerException"},
        {l, u"ZELInvalidTypeException"},     {m, u"ZELStringException"},
        {n, u"ZELInvalidPasswordException"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(std::u16string(row.e.type()), row.name);
}
