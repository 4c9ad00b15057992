/*
 * Checks number parsing and the rewriting of decimal commas, with a helper that switches the
 * process locale to show that parsing does not follow it. ParseDouble accepts a point or a comma,
 * while NormalizeDecimalPoint edits the text in place and, in the cases here, changes a comma only
 * between two digits.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cwchar>
#include <string>

#include "zelcore/ZELString.h"

using ZELCore::ZELString;

namespace {

// Switches the process to a comma-decimal locale for one test.
class CommaLocale {
public:
    CommaLocale() {
        // A later setlocale() call may overwrite the returned text, so the name is copied before
        // the switch.
        const char* old = std::setlocale(LC_ALL, nullptr);
        m_old = old ? old : "C";
        m_active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~CommaLocale() { std::setlocale(LC_ALL, m_old.c_str()); }
    bool active() const { return m_active; }

private:
    std::string m_old;
    bool m_active;
};

// Taken by value, so the edit in place works on a private copy.
std::u16string normalized(std::u16string text) {
    ZELString::NormalizeDecimalPoint(&text[0]);
    return text;
}

} // namespace

// Parsing stops at a second separator, so "1.2.3" gives 1.2, and empty text gives 0.
TEST(ParseDouble, ReadsNumberText) {
    struct Row {
        const char* text;
        double value;
    } rows[] = {
        {"-12.5", -12.5}, {"3,25", 3.25}, {"1.5e+2", 150.0}, {"2e-1", 0.2}, {"1.2.3", 1.2},
        {"2e5", 200000.0}, {"2E+3", 2000.0}, {"42", 42.0}, {"", 0.0}, {"0.125", 0.125},
        {"-0.5e1", -5.0}, {"+7", 7.0},
    };
    for (const Row& row : rows)
        EXPECT_DOUBLE_EQ(ZELString::ParseDouble(row.text), row.value) << row.text;
    EXPECT_EQ(ZELString::ParseDouble(nullptr), 0.0);
}

TEST(ParseDouble, HugeExponentsAndDigitRunsStayFinite) {
    EXPECT_TRUE(std::isinf(ZELString::ParseDouble("1e999999999999999999")));
    EXPECT_EQ(ZELString::ParseDouble("1e-999999999999999999"), 0.0);
    // Scaling zero by an infinite power of ten would give NaN, so a zero number needs its own
    // result.
    EXPECT_EQ(ZELString::ParseDouble("0e999"), 0.0);
    std::string longFraction = "0." + std::string(1000, '3');
    EXPECT_NEAR(ZELString::ParseDouble(longFraction.c_str()), 1.0 / 3.0, 1e-15);
}

TEST(ParseDouble, IgnoresTheLocale) {
    CommaLocale locale;
    if (!locale.active())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    EXPECT_DOUBLE_EQ(ZELString::ParseDouble("3.25"), 3.25);
    EXPECT_DOUBLE_EQ(ZELString::ParseDouble("3,25"), 3.25);
}

TEST(NormalizeDecimalPoint, RewritesSeparatorsBetweenDigits) {
    EXPECT_EQ(normalized(u"1,00"), u"1.00");
    EXPECT_EQ(normalized(u"1, 00"), u"1, 00");
    EXPECT_EQ(normalized(u"a,1"), u"a,1");
    EXPECT_EQ(normalized(u"12,5e+07"), u"12.5e+07");
    EXPECT_EQ(normalized(u"1,"), u"1,");
    EXPECT_EQ(ZELString::NormalizeDecimalPoint(static_cast<char16_t*>(nullptr)), nullptr);
}

TEST(NormalizeDecimalPoint, MakesFormattedNumbersLocaleFree) {
    CommaLocale locale;
    if (!locale.active())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    wchar_t text[16];
    // Two significant digits are asked for, so 2.5 prints as "2,5" under this locale.
    std::swprintf(text, 16, L"%#0.2g", 2.5);
    ASSERT_EQ(std::wstring(text), L"2,5");
    ZELString::NormalizeDecimalPoint(text);
    EXPECT_EQ(std::wstring(text), L"2.5");
}
