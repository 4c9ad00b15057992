/*
 * Checks ZELString's UTF-8, Base64 and XML conversions for exact output, reported sizes and
 * refusal when room is short. The encoding helpers call the function twice, first with a null
 * output to learn the size and then with a real buffer, so measuring and writing must agree.
 * Output sizes are in bytes even for UTF-16 text, while the wide EncodeXML takes its input length
 * in characters. The tests of room call the functions directly with buffers that are slightly too
 * small.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ExpectZELThrow.h"
#include "zelcore/ZELString.h"

using namespace ZELCore;

namespace {

// One unit per input byte plus a terminator is always enough, since even a four-byte sequence
// gives only two units. The returned size leaves out the terminator: "abc" gives 6, so out[3] must
// be 0.
std::u16string decode(const std::string& in) {
    std::vector<char16_t> out(in.size() + 1);
    size_t bytes = ZELString::DecodeUTF8(in.data(), in.size(), out.data(), out.size() * 2);
    EXPECT_EQ(out[bytes / 2], 0);
    return std::u16string(out.data(), bytes / 2);
}

// The measured size excludes the terminator, hence the extra byte. Filling with 0x7F makes sure
// that the zero found at the end was written by the encoder.
std::string encode(const std::u16string& in) {
    size_t needed = ZELString::EncodeUTF8(in.data(), in.size() * 2, nullptr, 0);
    std::string out(needed + 1, '\x7F');
    EXPECT_EQ(ZELString::EncodeUTF8(in.data(), in.size() * 2, &out[0], out.size()), needed);
    EXPECT_EQ(out[needed], '\0');
    out.resize(needed);
    return out;
}

// Base64 output has no terminator, so the buffer is exactly the measured size: 3 input bytes need
// 4 characters and no more.
std::string base64(const std::string& in, bool standard) {
    auto bytes = reinterpret_cast<const unsigned char*>(in.data());
    size_t needed = ZELString::EncodeBase64(bytes, in.size(), nullptr, 0, standard);
    std::string out(needed, '?');
    EXPECT_EQ(ZELString::EncodeBase64(bytes, in.size(), &out[0], needed, standard), needed);
    return out;
}

std::string xmlNarrow(const std::string& in) {
    size_t needed = ZELString::EncodeXML(in.data(), in.size(), nullptr, 0);
    std::string out(needed + 1, '?');
    EXPECT_EQ(ZELString::EncodeXML(in.data(), in.size(), &out[0], out.size()), needed);
    EXPECT_EQ(out[needed], '\0');
    out.resize(needed);
    return out;
}

// The input count includes the terminator here, unlike in the narrow helper. The result is in
// bytes and is halved to get units: "a<b" becomes 6 units, reported as 12.
std::u16string xmlWide(const std::u16string& in) {
    size_t needed = ZELString::EncodeXML(in.c_str(), in.size() + 1, nullptr, 0);
    std::u16string out(needed / 2 + 1, u'?');
    EXPECT_EQ(ZELString::EncodeXML(in.c_str(), in.size() + 1, &out[0], out.size() * 2), needed);
    EXPECT_EQ(out[needed / 2], 0);
    out.resize(needed / 2);
    return out;
}

} // namespace

// The rows cover sequences of one to four bytes. The last four-byte row is U+10FFFF, the highest
// code point, and four-byte characters come out as surrogate pairs.
TEST(UTF8, DecodesWellFormedSequences) {
    struct Row {
        std::string in;
        std::u16string out;
    } rows[] = {
        {"abc", u"abc"},
        {"\xC3\xA9", u"\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"a\xC3\xA9z", u"a\u00E9z"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(decode(row.in), row.out) << row.in;
}

// Each bad byte gives its own U+FFFD and decoding resumes at the next byte, so the A after a lone
// C3 survives. That literal is split in two because A is a hex digit and would otherwise join the
// escape.
TEST(UTF8, DecodesEachMalformedByteToReplacement) {
    struct Row {
        std::string in;
        std::u16string out;
    } rows[] = {
        {"a\xC3", u"a\uFFFD"},              // lead byte last: no read past the input
        {"\xE2\x82", u"\uFFFD\uFFFD"},      // truncated three-byte sequence
        {"\xC3" "A", u"\uFFFDA"},           // continuation missing
        {"\x80", u"\uFFFD"},                // stray continuation
        {"\xC0\xAF", u"\uFFFD\uFFFD"},      // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // encoded surrogate half
        {"\xF5\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xFF", u"\uFFFD"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(decode(row.in), row.out);
}

TEST(UTF8, DecodeChecksRoomBeforeWriting) {
    std::vector<char16_t> out(8, u'?');
    // n ASCII bytes need 2n + 2 bytes of output.
    EXPECT_EQ(ZELString::DecodeUTF8("abc", 3, out.data(), 8), 6u);
    out.assign(8, u'?');
    // Three units and a terminator need 8 bytes, so 7 is one short. out[3], where the terminator
    // would go, must keep its fill.
    EXPECT_ZEL_THROW(ZELString::DecodeUTF8("abc", 3, out.data(), 7), ZELOverflowException,
                     u"Buffer too small.", "ZELCore::ZELString::DecodeUTF8");
    EXPECT_EQ(out[3], u'?');
    // The surrogate pair alone fills 4 bytes, leaving no room for the terminator.
    EXPECT_THROW(ZELString::DecodeUTF8("\xF0\x9F\x98\x80", 4, out.data(), 4), ZELOverflowException);
    EXPECT_THROW(ZELString::DecodeUTF8("a", 1, out.data(), 1), ZELOverflowException);
    // A null output is an error when decoding, not a request for the size as it is with the
    // encoders.
    EXPECT_THROW(ZELString::DecodeUTF8("a", 1, nullptr, 8), ZELInvalidArgumentException);
}

TEST(UTF8, EncodesCharactersAndSurrogatePairs) {
    EXPECT_EQ(encode(u"abc"), "abc");
    EXPECT_EQ(encode(u"\u00E9"), "\xC3\xA9");
    EXPECT_EQ(encode(u"\u20AC"), "\xE2\x82\xAC");
    EXPECT_EQ(encode(u"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(encode(u"a\xD800z"), "a\xEF\xBF\xBDz"); // a lone half
    // The explicit length of 5 keeps the embedded zero in the string, so the encoder itself has to
    // stop there.
    EXPECT_EQ(encode(std::u16string(u"ab\0cd", 5)), "ab"); // stops at a 0 unit
}

// The euro sign takes 3 bytes and the terminator one more, so 4 is enough and 3 is refused, even
// though the measured size is 3.
TEST(UTF8, EncodeNeedsRoomForTheTerminator) {
    const char16_t* euro = u"\u20AC";
    ASSERT_EQ(ZELString::EncodeUTF8(euro, 2, nullptr, 0), 3u);
    char out[4];
    EXPECT_EQ(ZELString::EncodeUTF8(euro, 2, out, 4), 3u);
    // The successful call above has filled the buffer, so it is reset before checking that a
    // refused call leaves it alone.
    std::memset(out, '?', sizeof out);
    EXPECT_ZEL_THROW(ZELString::EncodeUTF8(euro, 2, out, 3), ZELOverflowException,
                     u"Buffer too small", "ZELCore::ZELString::EncodeUTF8");
    EXPECT_EQ(out[0], '?'); // nothing written past the room
    EXPECT_THROW(ZELString::EncodeUTF8(u"\U0001F600", 4, out, 4), ZELOverflowException);
}

// The second alphabet drops the padding and writes _ for /, but keeps +. The bytes FB FF BF split
// into 62, 63, 62, 63, which exercises both special digits.
TEST(Base64, BothAlphabets) {
    struct Row {
        std::string in;
        std::string standard;
        std::string names;
    } rows[] = {
        {"abc", "YWJj", "YWJj"},
        {"ab", "YWI=", "YWI"},
        {"a", "YQ==", "YQ"},
        {"", "", ""},
        {"\xFB\xFF\xBF", "+/+/", "+_+_"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(base64(row.in, true), row.standard);
        EXPECT_EQ(base64(row.in, false), row.names);
    }
    // 16 bytes are 128 bits, which take 22 digits of 6 bits; padding brings that to 24.
    std::string sixteen(16, '\xFF');
    EXPECT_EQ(base64(sixteen, false).size(), 22u);
    std::string padded = base64(sixteen, true);
    EXPECT_EQ(padded.size(), 24u);
    EXPECT_EQ(padded.substr(22), "==");
}

// Four bytes need 8 characters with padding but only 6 without, so 7 fails in one alphabet and 6
// succeeds in the other.
TEST(Base64, RefusesToWritePastTheOutput) {
    auto in = reinterpret_cast<const unsigned char*>("abcd");
    char out[8];
    std::memset(out, '?', sizeof out);
    EXPECT_ZEL_THROW(ZELString::EncodeBase64(in, 4, out, 7, true), ZELOverflowException,
                     u"Buffer too small", "ZELCore::ZELString::EncodeBase64");
    EXPECT_EQ(out[4], '?');
    EXPECT_THROW(ZELString::EncodeBase64(in, 3, out, 3, false), ZELOverflowException);
    EXPECT_EQ(ZELString::EncodeBase64(in, 4, out, 6, false), 6u);
}

TEST(XML, NarrowFormEscapes) {
    EXPECT_EQ(xmlNarrow("a<b"), "a&lt;b");
    EXPECT_EQ(xmlNarrow("<>&\"'"), "&lt;&gt;&amp;&quot;&apos;");
    EXPECT_EQ(xmlNarrow("\n"), "&#x0A;");
    EXPECT_EQ(xmlNarrow("\xE9"), "&#xE9;");
    // A zero byte is dropped and the walk goes on, whereas EncodeUTF8 stops at a zero unit.
    EXPECT_EQ(xmlNarrow(std::string("a\0b", 3)), "ab");
}

TEST(XML, WideFormEscapesAndKeepsText) {
    EXPECT_EQ(xmlWide(u"a<b & \"c\""), u"a&lt;b &amp; &quot;c&quot;");
    EXPECT_EQ(xmlWide(u"\u00E9\u20AC\U0001F600"), u"\u00E9\u20AC\U0001F600");
    // Tab, line feed and carriage return survive attribute normalisation only
    // as references.
    EXPECT_EQ(xmlWide(u"a\tb\nc\rd"), u"a&#x09;b&#x0A;c&#x0D;d");
    EXPECT_THROW(xmlWide(u"a\x01"), ZELStringException);
    // The character count bounds the walk even without a terminator.
    const char16_t unterminated[2] = {u'a', u'<'};
    // With a count of 1 the < is not reached, and the single unit is reported as 2 bytes.
    EXPECT_EQ(ZELString::EncodeXML(unterminated, 1, nullptr, 0), 2u);
}

TEST(XML, ChecksArgumentsAndRoom) {
    char out[16];
    EXPECT_ZEL_THROW(ZELString::EncodeXML(static_cast<const char*>(nullptr), 3, out, 16),
                     ZELInvalidArgumentException, u"Invalid argument",
                     "ZELCore::ZELString::EncodeXML");
    // A length of zero is refused as an argument and does not yield empty text.
    EXPECT_THROW(ZELString::EncodeXML("abc", 0, out, 16), ZELInvalidArgumentException);
    EXPECT_ZEL_THROW(ZELString::EncodeXML("abc", 3, out, 2), ZELOverflowException,
                     u"XML buffer provided is too small", "ZELCore::ZELString::EncodeXML");
    EXPECT_THROW(ZELString::EncodeXML("a<b", 3, out, 6), ZELOverflowException); // no room for 0
    std::memset(out, '?', sizeof out);
    // Room for 4 ends inside the escape &lt;, and the byte just past that room must stay
    // unchanged.
    EXPECT_THROW(ZELString::EncodeXML("a<b", 3, out, 4), ZELOverflowException);
    EXPECT_EQ(out[4], '?');
    char16_t wide[8];
    // The room is in bytes: two escapes take 8 units, or 16 bytes, before the terminator.
    EXPECT_THROW(ZELString::EncodeXML(u"<<", 3, wide, 8), ZELOverflowException);
}
