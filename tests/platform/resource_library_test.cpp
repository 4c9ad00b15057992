/*
 * Feeds small resource texts to the parser and checks the strings, pictures and error messages
 * that come out. Good texts go through Parse and are then looked up by number. Bad texts go
 * straight to parseResourceLibrary, which must return null and name the offending line in the
 * error string.
 */
#include "zelplatform/resource_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelplatform {
namespace {

// Records a failure but still returns the null library, since a fatal ASSERT cannot be used in a
// function that returns a value. A caller must therefore assert on the result before using it.
std::unique_ptr<ResourceLibrary> Parse(const std::string& text) {
    std::string error;
    auto library = parseResourceLibrary(text, &error);
    EXPECT_NE(library, nullptr) << error;
    return library;
}

TEST(ResourceLibrary, LoadsStringsByNumberWithEscapesAndUnicode) {
    auto library = Parse(
        "# comment\n"
        "\n"
        "  string 103 \"Send by Mail\"   # trailing comment\r\n"
        "string 115 \"Error:\\n\\t\\\"quoted\\\" \\\\ back\"\n"
        "string 7 \"Gr\xC3\xBC\xC3\x9F\x65 \xF0\x9F\x93\xA6\"\n"
        "string 9 \"\"\n");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->loadString(103), u"Send by Mail");
    EXPECT_EQ(library->loadString(115), u"Error:\n\t\"quoted\" \\ back");
    // The e is spelled \x65 in the input because a hex escape swallows the hex digits that follow
    // it, so \x9Fe would be one oversized escape. The last character lies beyond U+FFFF and
    // becomes two UTF-16 units, D83D DCE6.
    EXPECT_EQ(library->loadString(7), u"Gr\u00FC\u00DFe \U0001F4E6");
    // An entry with empty text and a missing entry give the same result, so loadString alone
    // cannot tell them apart.
    EXPECT_EQ(library->loadString(9), u"");
    EXPECT_EQ(library->loadString(104), u"") << "a missing string is empty";
    EXPECT_EQ(library->loadBitmap(103), nullptr) << "strings and pictures are apart";
}

TEST(ResourceLibrary, LoadsPicturesAsNewScreenCompatibleBitmaps) {
    auto library = Parse(
        "bitmap 110 3 2\n"
        "  colour . FFFFFF\n"
        "  # keys may be any visible character\n"
        "  colour # 1f4E79\n"
        "  row .#.\n"
        "  row ##.\n"
        "end\n");
    ASSERT_NE(library, nullptr);
    BitmapPtr first = library->loadBitmap(110);
    BitmapPtr second = library->loadBitmap(110);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Two loads of one number give separate bitmaps, so a caller may draw on its own without
    // changing the other.
    EXPECT_NE(first.get(), second.get());
    const BitmapFormat f = getBitmapFormat(*first);
    EXPECT_EQ(f.width, 3);
    EXPECT_EQ(f.height, 2);
    EXPECT_EQ(f.bitsPerPixel, screenBitsPerPixel());
    const Colour W = kWhite, D = makeColour(0x1F, 0x4E, 0x79);
    // Pixels come top row first, left to right: .#. gives W D W and ##. gives D D W. The # key
    // also shows that this character does not start a comment inside colour and row entries.
    EXPECT_EQ(readBitmapPixels(*first), (std::vector<Colour>{W, D, W, D, D, W}));
    EXPECT_EQ(library->loadBitmap(111), nullptr);
}

TEST(ResourceLibrary, RejectsMalformedTextNamingTheLine) {
    const std::string picture = "bitmap 5 2 1\ncolour a 000000\n";
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"strin 1 \"x\"\n", "line 1: unknown entry 'strin'"},
        {"\nstring 0 \"x\"\n", "line 2: the string number must be a number from 1 to 65535"},
        {"string 65536 \"x\"\n", "line 1: the string number must be a number from 1 to 65535"},
        {"string 99999999999 \"x\"\n", "line 1: the string number must be a number from 1 to 65535"},
        {"string 1x \"x\"\n", "line 1: the string number must be a number from 1 to 65535"},
        {"string 1 x\n", "line 1: expected a quoted text"},
        {"string 1 \"open\n", "line 1: text without a closing quote"},
        {"string 1 \"a\\\"\n", "line 1: text without a closing quote"},
        {"string 1 \"a\\q\"\n", "line 1: unknown escape '\\q'"},
        {"string 1 \"a\" b\n", "line 1: unexpected text after the entry"},
        {"string 1 \"\xC3\"\n", "line 1: text is not valid UTF-8"},
        {"string 1 \"\xED\xA0\x80\"\n", "line 1: text is not valid UTF-8"},  // a lone surrogate
        {"string 1 \"a\"\nstring 1 \"b\"\n", "line 2: string 1 is given twice"},
        {"bitmap 5 0 1\nend\n", "line 1: the width must be a number from 1 to 1024"},
        {"bitmap 5 1 1025\nend\n", "line 1: the height must be a number from 1 to 1024"},
        {picture + "row aa\n", "line 3: bitmap 5 without 'end'"},
        {picture + "end\n", "line 3: bitmap 5 has 0 rows, expected 1"},
        {picture + "row aaa\nend\n", "line 3: row of 3 pixels, expected 2"},
        {picture + "row ab\nend\n", "line 3: undefined colour key 'b'"},
        {picture + "row aa\nrow aa\nend\n", "line 4: more rows than the height"},
        {picture + "row aa\ncolour b 000000\nend\n", "line 4: colours must come before the rows"},
        {picture + "colour a 000000\n", "line 3: colour key 'a' is given twice"},
        {picture + "colour ab 000000\n", "line 3: a colour key is one visible character"},
        {picture + "colour b 00000G\n", "line 3: a colour is six hexadecimal digits, RRGGBB"},
        {picture + "pixel aa\n", "line 3: expected 'colour', 'row' or 'end' in bitmap 5"},
        {picture + "row aa\nend\n" + picture + "row aa\nend\n", "line 5: bitmap 5 is given twice"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case keeps an earlier message from passing for this one. The
        // parse must come before the comparison because it fills the string.
        std::string error;
        EXPECT_EQ(parseResourceLibrary(c.text, &error), nullptr) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(ResourceLibrary, AMissingFileIsNoLibrary) {
    std::string error;
    EXPECT_EQ(loadResourceLibrary("/nonexistent/ZELShellExtensionRes.txt", &error), nullptr);
    // A file that cannot be opened gives the system's message without a line number, unlike the
    // parse errors.
    EXPECT_EQ(error, "No such file or directory");
}

}  // namespace
}  // namespace zelplatform
