/*
 * Checks the exception classes from three sides: the values an exception carries, how it stores
 * its message, and how C++ handlers tell one class from another. The exceptions are raised through
 * ZEL_THROW where the throw site or the handler matters, and constructed directly where only
 * stored values do.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

#include "zelcore/ZELException.h"

using namespace ZELCore;

TEST(ZELException, CarriesItsFourValues) {
    try {
        ZEL_THROW(ZELIOException, u"File read error", "ZELCore::Something::read");
    } catch (const ZELException& e) {
        EXPECT_EQ(std::u16string(e.message()), u"File read error");
        EXPECT_STREQ(e.function(), "ZELCore::Something::read");
        // ZEL_THROW is not given a file or line here, so both must come from the place where it is
        // used. Only the end of the path is looked for, as the directory depends on the build.
        EXPECT_NE(std::u16string(e.file()).find(u"ExceptionTest.cpp"), std::u16string::npos);
        EXPECT_GT(e.line(), 0);
        EXPECT_EQ(std::u16string(e.type()), u"ZELIOException");
    }
}

TEST(ZELException, KeepsAtMost511CharactersAndCopiesThem) {
    std::u16string longText(600, u'x');
    ZELOverflowException e(longText.c_str(), "f", u"file", 1);
    EXPECT_EQ(std::u16string(e.message()), longText.substr(0, 511));
    // The copy must carry the cut text too: 600 characters went in, and 511 come out of both
    // objects.
    ZELOverflowException copy(e);
    EXPECT_EQ(std::u16string(copy.message()), longText.substr(0, 511));

    // A null message is accepted and reads back as an empty string.
    ZELMemoryException empty(nullptr, "f", u"file", 1);
    EXPECT_EQ(std::u16string(empty.message()), u"");
}

// Callers tell failures apart by class (a missing entry from a damaged
// one): each class is caught only by its own handler or the base, and keeps
// its own name when caught as the base.
template <typename Thrown, typename Other>
void expectCaughtAsItself() {
    bool own = false;
    try {
        try {
            ZEL_THROW(Thrown, u"m", "f");
        } catch (const Other&) {
            // This handler stands first, so it would win if Thrown derived from Other. It does not
            // rethrow, so `own` would stay false as well.
            ADD_FAILURE() << "a handler for another class took it";
        } catch (const Thrown&) {
            own = true;
            // A bare throw passes on the same object, so the outer handler sees the original class
            // through the base reference.
            throw;
        }
    } catch (const ZELException& e) {
        EXPECT_EQ(std::u16string(e.message()), u"m");
        // The downcast is valid because only the Thrown handler rethrows. Copying as Thrown then
        // shows that the copy reports the same name as the original.
        Thrown copy(static_cast<const Thrown&>(e));
        EXPECT_EQ(std::u16string(copy.type()), std::u16string(e.type()));
    }
    EXPECT_TRUE(own);
}

TEST(ZELException, EachClassIsCaughtOnlyAsItselfOrTheBaseAndNamesItself) {
    expectCaughtAsItself<ZELDoesNotExistException, ZELIOException>();
    expectCaughtAsItself<ZELIOException, ZELDoesNotExistException>();
    expectCaughtAsItself<ZELInvalidTypeException, ZELIOException>();
    expectCaughtAsItself<ZELInvalidPasswordException, ZELIOException>();
    expectCaughtAsItself<ZELMemoryException, ZELOverflowException>();
    expectCaughtAsItself<ZELInvalidArgumentException, ZELInvalidTypeException>();

    // Thirteen classes, thirteen different names.
    const char16_t* f = u"f";
    const std::u16string names[] = {
        ZELMemoryException(u"", "", f, 0).type(),         ZELOverflowException(u"", "", f, 0).type(),
        ZELUnexpectedException(u"", "", f, 0).type(),     ZELInvalidArgumentException(u"", "", f, 0).type(),
        ZELNotImplementedException(u"", "", f, 0).type(), ZELIOException(u"", "", f, 0).type(),
        ZELDoesNotExistException(u"", "", f, 0).type(),   ZELIllegalStateException(u"", "", f, 0).type(),
        ZELTypeMismatchException(u"", "", f, 0).type(),   ZELNullPointerException(u"", "", f, 0).type(),
        ZELInvalidTypeException(u"", "", f, 0).type(),    ZELStringException(u"", "", f, 0).type(),
        ZELInvalidPasswordException(u"", "", f, 0).type(),
    };
    const std::set<std::u16string> distinct(std::begin(names), std::end(names));
    // Two classes sharing a name would collapse in the set and leave it smaller than the array.
    EXPECT_EQ(distinct.size(), std::size(names));
    EXPECT_EQ(names[6], u"ZELDoesNotExistException");
}
