/*
 * Parses decimal numbers from narrow text and rewrites decimal separators in wider text, without
 * consulting the locale. The parser makes one forward pass from integer to fraction to exponent
 * and combines the three parts at the end. The normalizer is a single template behind both public
 * overloads.
 */
#include <cmath>

#include "zelcore/ZELString.h"

namespace ZELCore {

namespace {

// Beyond these a double is infinite or zero anyway; the caps keep hostile
// digit runs from overflowing the accumulators.
constexpr int kExponentLimit = 400;
constexpr double kDivisorLimit = 1e18;

bool isDigit(uint32_t c) {
    return c >= '0' && c <= '9';
}

template <typename Unit>
Unit* normalize(Unit* text) {
    if (!text)
        return text;
    for (size_t i = 0; text[i] != 0; ++i) {
        if (!isDigit(text[i]))
            continue;
        Unit middle = text[i + 1];
        if (middle == 0)
            break;
        // A space or control character between digits separates two numbers, so it is kept.
        if (isDigit(middle) || static_cast<uint32_t>(middle) <= 0x20 || middle == 0x7F)
            continue;
        if (!isDigit(text[i + 2]))
            continue;
        text[i + 1] = '.';
        // Skipping that digit keeps a list separator intact: "1,2,3" becomes "1.2,3".
        i += 2; // the loop's step moves past the digit after the point
    }
    return text;
}

} // namespace

double ZELString::ParseDouble(const char* text) {
    if (!text)
        return 0.0;
    enum class Part { Integer, Fraction, Exponent };
    bool negative = false;
    const char* p = text;
    // A leading '+' is a sign too, not the start of a fraction.
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    double integer = 0.0;
    double fraction = 0.0;
    double divisor = 1.0;
    int exponent = 0;
    bool exponentNegative = false;
    Part part = Part::Integer;
    for (; *p; ++p) {
        char c = *p;
        if (isDigit(static_cast<unsigned char>(c))) {
            int d = c - '0';
            if (part == Part::Integer) {
                integer = integer * 10.0 + d;
            } else if (part == Part::Fraction) {
                // The divisor reaches the limit after eighteen digits; later ones are ignored.
                if (divisor < kDivisorLimit) {
                    fraction = fraction * 10.0 + d;
                    divisor *= 10.0;
                }
            } else if (exponent < kExponentLimit) {
                // The test comes before the multiplication, so the exponent peaks at 3999 and is
                // clamped after the loop.
                exponent = exponent * 10 + d;
            }
        } else if ((c == 'e' || c == 'E') && part != Part::Exponent) {
            part = Part::Exponent;
            if (p[1] == '-' || p[1] == '+') {
                exponentNegative = p[1] == '-';
                ++p;
            }
        } else if (part == Part::Integer) {
            part = Part::Fraction;
        } else {
            break;
        }
    }
    if (exponent > kExponentLimit)
        exponent = kExponentLimit;
    // "3,25e1" arrives here as 3, 25, 100 and exponent 1: 3.25 times 10 is 32.5.
    double value = integer + fraction / divisor;
    // Zero must skip the scaling, because 10 to the 400th is infinite and zero times infinity is
    // not a number.
    if (exponent && value != 0.0) {
        double scale = std::pow(10.0, exponent);
        value = exponentNegative ? value / scale : value * scale;
    }
    return negative ? -value : value;
}

char16_t* ZELString::NormalizeDecimalPoint(char16_t* text) {
    return normalize(text);
}

wchar_t* ZELString::NormalizeDecimalPoint(wchar_t* text) {
    return normalize(text);
}

} // namespace ZELCore
