/*
 * Pins down how the library's UTF-16 string takes in, converts, compares and orders text. One rule
 * runs through the tests: an empty string is a null pointer with zero chars, however it became
 * empty. Where content matters, the checks mostly go through units(), which copies the string into
 * a std::u16string so that values are compared and not pointers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "zelcore/ZELException.h"
#include "zelcore/ZELString.h"

using ZELCore::ZELString;

namespace {

std::u16string units(const ZELString& s) {
    // An empty string converts to null, which std::u16string cannot be built from, hence the test
    // before p is used.
    const char16_t* p = s;
    return p ? std::u16string(p, s.chars()) : std::u16string();
}

} // namespace

TEST(ZELString, EmptyStringIsNullAndLeavesUTF8BufferUntouched) {
    ZELString s;
    EXPECT_EQ(static_cast<const char16_t*>(s), nullptr);
    EXPECT_EQ(s.chars(), 0u);
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(s.getUTF8(buffer, sizeof buffer), 0u);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(s.getUTF8(nullptr, 0), 0u);
}

TEST(ZELString, AssigningEmptyTextReleasesTheBuffer) {
    ZELString s("abc");
    s = static_cast<const char16_t*>(nullptr);
    EXPECT_EQ(static_cast<const char16_t*>(s), nullptr);
    s = u"abc";
    s = "";
    EXPECT_EQ(s.chars(), 0u);
    s = u"abc";
    // The count decides, not the text: zero chars of "xyz" is an empty assignment and must give
    // null as well.
    s.assign("xyz", 0);
    EXPECT_EQ(static_cast<const char16_t*>(s), nullptr);
    s = u"abc";
    s = ZELString();
    EXPECT_EQ(s.chars(), 0u);
}

TEST(ZELString, DecodesUTF8OnEntry) {
    EXPECT_EQ(units(ZELString("\xC3\xA9")), u"\u00E9");
    EXPECT_EQ(units(ZELString("\xE2\x82\xAC")), u"\u20AC");
    // This character lies above U+FFFF, so its four UTF-8 bytes become a surrogate pair, two units
    // in the result.
    EXPECT_EQ(units(ZELString("\xF0\x9F\x98\x80")), u"\U0001F600");
    ZELString s;
    s.assign("abcdef", 3);
    EXPECT_EQ(units(s), u"abc");
}

TEST(ZELString, ShorterAssignmentClearsTheOldTail) {
    ZELString s(u"abcdefgh");
    s = u"xy";
    const char16_t* p = s;
    EXPECT_EQ(s.chars(), 2u);
    // This slot held 'c' before the assignment; without a new terminator here, code reading up to
    // the zero would run into the old text.
    EXPECT_EQ(p[2], 0);
    EXPECT_TRUE(s == u"xy");
}

TEST(ZELString, AppendsAllThreeKinds) {
    ZELString s;
    s += "a";
    s += u"\u00E9";
    s += ZELString("\xE2\x82\xAC");
    s += ZELString();
    EXPECT_EQ(units(s), u"a\u00E9\u20AC");
    s += s; // the source is the string's own buffer
    EXPECT_EQ(units(s), u"a\u00E9\u20ACa\u00E9\u20AC");
    // Skipping three of the six units leaves the second half. The source lies inside the buffer
    // being replaced, so it must be copied before that buffer is overwritten or freed.
    s = static_cast<const char16_t*>(s) + 3; // assigning a piece of itself
    EXPECT_EQ(units(s), u"a\u00E9\u20AC");
}

TEST(ZELString, CopiesAreIndependent) {
    ZELString a("abc");
    ZELString b(a);
    b += "d";
    EXPECT_EQ(units(a), u"abc");
    EXPECT_EQ(units(b), u"abcd");
    ZELString c(std::move(b));
    EXPECT_EQ(units(c), u"abcd");
}

TEST(ZELString, Equality) {
    ZELString abc("abc");
    EXPECT_TRUE(abc == ZELString(u"abc"));
    EXPECT_FALSE(abc == ZELString(u"abd"));
    EXPECT_FALSE(abc == ZELString(u"ab"));
    EXPECT_TRUE(ZELString() == ZELString());

    EXPECT_TRUE(ZELString() == static_cast<const char16_t*>(nullptr));
    EXPECT_TRUE(ZELString() == u"");
    EXPECT_FALSE(abc == static_cast<const char16_t*>(nullptr));
    EXPECT_TRUE(abc == u"abc");
    EXPECT_FALSE(abc == u"abcdef");
    EXPECT_FALSE(abc == u"ab");
}

TEST(ZELString, InequalityIsTheNegationOfEquality) {
    ZELString abc("abc");
    EXPECT_TRUE(abc != u"abcdef"); // a longer argument that starts alike still differs
    EXPECT_TRUE(abc != u"abd");
    EXPECT_TRUE(abc != u"ab");
    EXPECT_FALSE(abc != u"abc");
    EXPECT_TRUE(abc != static_cast<const char16_t*>(nullptr));
    EXPECT_FALSE(ZELString() != static_cast<const char16_t*>(nullptr));
    EXPECT_TRUE(abc != ZELString("abd"));
}

TEST(ZELString, OrdersByCodeUnitWithEmptyFirst) {
    EXPECT_TRUE(ZELString() < ZELString("a"));
    EXPECT_FALSE(ZELString("a") < ZELString());
    EXPECT_FALSE(ZELString() < ZELString());
    // 'B' is 0x42 and 'a' is 0x61, so code unit order puts capitals first, unlike a dictionary.
    EXPECT_TRUE(ZELString("B") < ZELString("a"));
    EXPECT_TRUE(ZELString("ab") < ZELString("abc"));
    EXPECT_FALSE(ZELString("abc") < ZELString("ab"));
    EXPECT_TRUE(ZELString(u"\uFFFD") < ZELString(u"\uFFFE"));
}

TEST(ZELString, GetUTF8) {
    ZELString s(u"a\u20AC");
    char buffer[5];
    // One byte for 'a' and three for the euro sign make 4. The count leaves out the terminator,
    // which takes the fifth byte of the buffer.
    EXPECT_EQ(s.getUTF8(buffer, sizeof buffer), 4u);
    EXPECT_STREQ(buffer, "a\xE2\x82\xAC");
    // Four bytes would hold the text but not its terminator, so the call throws and does not cut
    // the text short.
    EXPECT_THROW(s.getUTF8(buffer, 4), ZELCore::ZELOverflowException);
    EXPECT_THROW(s.getUTF8(nullptr, 5), ZELCore::ZELInvalidArgumentException);
    EXPECT_THROW(s.getUTF8(static_cast<char**>(nullptr)), ZELCore::ZELInvalidArgumentException);

    char* copy = nullptr;
    EXPECT_EQ(s.getUTF8(&copy), 4u);
    EXPECT_STREQ(copy, "a\xE2\x82\xAC");
    // The pointer form allocates the copy and leaves it to the caller, who must release it with
    // delete[].
    delete[] copy;
}

TEST(ZELString, ConvertsToAndFromPlatformWideText) {
    // Where wchar_t has 32 bits, the last character is one wide unit but two UTF-16 units, so the
    // pair has to be split on the way in and joined again on the way out.
    ZELString s(L"x\u00E9\U0001F600");
    EXPECT_EQ(units(s), u"x\u00E9\U0001F600");
    EXPECT_EQ(s.toWString(), L"x\u00E9\U0001F600");
    EXPECT_EQ(s.toUTF8(), "x\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(ZELString().toUTF8(), "");
}
