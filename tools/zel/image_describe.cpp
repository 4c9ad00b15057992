/*
 * Turns image properties, colour kinds and raw text into strings for a terminal and for JSON.
 * PropertyText() finds a property's concrete class by casting and formats its value with the small
 * helpers above it. PropertyJson() builds on that text and decides whether it goes out bare as a
 * number or quoted by JsonString(). Quoted text passes through ToUtf8(), which keeps what has the
 * form of UTF-8 and converts the rest from Latin-1. No function here keeps state between calls.
 */
#include "image_describe.h"

#include "tessa/codec/property_values.h"
#include "tessa/codecs/jfif/jfif_properties.h"
#include "tessa/codecs/bmp/bmp_properties.h"
#include "tessa/codecs/pcx/pcx_properties.h"
#include "tessa/codecs/png/png_properties.h"
#include "tessa/correlation/correlation.h"
#include "tessa/model/color_value.h"
#include "tessa/model/data_type.h"

#include <cstdio>
#include <cstdlib>

namespace zeltool {

namespace {

// Six significant digits without trailing zeros: 72.0 gives "72", 1234567 gives "1.23457e+06".
std::string Number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

// Ground positions need every digit a double holds: six would put a
// placement kilometres off.
std::string Precise(double v) {
    // Seventeen significant digits bring a double back unchanged when it is read again, at the
    // price of texts such as 0.10000000000000001 for 0.1.
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// Red 255, green 128, blue 0 gives "#ff8000".
std::string Hex(uint32_t colour) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", Tessa::redOf(colour), Tessa::greenOf(colour),
                  Tessa::blueOf(colour));
    return text;
}

const char* DensityUnit(int32_t unit) {
    switch (unit) {
    case Tessa::FormatCodecDensity::kPerInch: return "per inch";
    case Tessa::FormatCodecDensity::kPerCentimetre: return "per centimetre";
    case Tessa::FormatCodecDensity::kPerMetre: return "per metre";
    default: return "(aspect ratio only)";
    }
}

// The model type decides what the number means: 1 is "index 1" in a palette, "gray 1" in a gray
// picture, "black" in a bitonal one and a red-green-blue colour otherwise. Index and gray take the
// low byte alone.
std::string ColourText(uint32_t value, int32_t modelType) {
    switch (modelType) {
    case Tessa::kModelPalette: return "index " + std::to_string(value & 0xFF);
    case Tessa::kModelGray: return "gray " + std::to_string(value & 0xFF);
    case Tessa::kModelBitonal: return (value & 1) ? "black" : "white";
    default: return Hex(value);
    }
}

// Whether the text is a plain number, to be written to JSON unquoted.
bool IsNumber(const std::string& text) {
    if (text.empty())
        return false;
    // strtod stops at the first character it cannot use, so an end on the terminator means the
    // whole text was read. It also takes "nan", "inf" and "infinity", which JSON has no numbers
    // for; the search for n and i turns those away.
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return end && *end == '\0' && text.find_first_of("nNiI") == std::string::npos;
}

// Text from files may be Latin-1 (PNG text chunks are); JSON must be UTF-8.
bool IsUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many continuation bytes follow. C3 A9 passes: C3 asks for one
        // more, and A9 starts with the bits 10. A lone Latin-1 E9 asks for two more, runs past the
        // end and fails.
        const int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size())
            return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) >> 6) != 0x2)
                return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

std::string Latin1ToUtf8(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Code points 0x80 to 0xFF need two bytes, the top two bits in the first and the low
            // six in the second: E9 becomes C3 A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Comment markers hold any bytes; control characters are shown as \xNN.
std::string EscapeControls(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        // The backslash is escaped too, as \x5c, so that a \x in the result can only come from an
        // escape and not from the comment itself.
        if (c < 0x20 || c == 0x7F || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

const char* ColourKindName(int32_t kind) {
    switch (kind) {
    case Tessa::kColourRgb: return "rgb";
    case Tessa::kColourPalette: return "palette";
    case Tessa::kColourGray: return "gray";
    case Tessa::kColourBitonal: return "bitonal";
    default: return "data";
    }
}

std::string ToUtf8(const std::string& text) { return IsUtf8(text) ? text : Latin1ToUtf8(text); }

std::string PropertyLabel(const Tessa::FormatCodecPropertyInterface& p) {
    if (auto* t = dynamic_cast<const Tessa::PngText*>(&p))
        return ToUtf8(t->keyword());
    return ToUtf8(p.name().text());
}

std::string PropertyText(const Tessa::FormatCodecPropertyInterface& p) {
    using namespace Tessa;
    // The first cast that fits gives the answer, so a class has to be tested before any class it
    // derives from; keep that in mind when adding a case.
    if (auto* c = dynamic_cast<const FormatCodecCorrelation*>(&p)) {
        double x, y, z, ux, uy;
        c->getOrigin(x, y, z);
        c->getPixelSizes(ux, uy);
        return "origin " + Precise(x) + ", " + Precise(y) + "; pixel " + Precise(ux) + " x " + Precise(uy) +
               "; rotation " + Precise(c->rotation());
    }
    if (auto* c = dynamic_cast<const JfifComment*>(&p))
        return EscapeControls(commentBytes(*c));
    if (auto* t = dynamic_cast<const PngText*>(&p))
        return ToUtf8(t->text().text());
    if (auto* v = dynamic_cast<const FormatCodecDoubleProperty*>(&p))
        return Number(v->value());
    if (auto* v = dynamic_cast<const FormatCodecIntProperty*>(&p))
        return std::to_string(v->value());
    if (auto* v = dynamic_cast<const FormatCodecStringProperty*>(&p))
        return v->text().text();
    if (auto* v = dynamic_cast<const FormatCodecBooleanProperty*>(&p))
        return v->value() ? "yes" : "no";
    if (auto* v = dynamic_cast<const FormatCodecChoiceProperty*>(&p))
        return std::to_string(v->value());
    // These codecs number their density units their own way.
    if (auto* d = dynamic_cast<const BmpDensityProperty*>(&p))
        return Number(d->xResolution()) + " x " + Number(d->yResolution()) + " per centimetre";
    if (auto* d = dynamic_cast<const PcxDensityProperty*>(&p))
        return Number(d->xResolution()) + " x " + Number(d->yResolution()) + " per inch";
    if (auto* d = dynamic_cast<const FormatCodecDensity*>(&p))
        return Number(d->xResolution()) + " x " + Number(d->yResolution()) + " " + DensityUnit(d->unit());
    if (auto* t = dynamic_cast<const FormatCodecTransparency*>(&p)) {
        // Without a key colour the transparency lies in an alpha channel, and the text tells
        // whether that channel is used.
        if (!t->hasKeyColor())
            return t->isAlphaIgnored() ? "alpha ignored" : "alpha channel";
        return "transparent colour " + std::to_string(t->keyColor());
    }
    if (auto* c = dynamic_cast<const FormatCodecColorProperty*>(&p))
        return ColourText(c->colour(), c->modelType());
    if (auto* s = dynamic_cast<const PngScale*>(&p))
        return Number(s->pixelWidth()) + " x " + Number(s->pixelHeight()) +
               (s->unit() == PngScale::kMetre ? " metres" : " radians");
    if (auto* o = dynamic_cast<const PngPageOffset*>(&p))
        return std::to_string(o->x()) + ", " + std::to_string(o->y()) +
               (o->unit() == PngPageOffset::kMicrometre ? " micrometres" : " pixels");
    if (auto* h = dynamic_cast<const PngHistogram*>(&p))
        return std::to_string(h->frequencies().size()) + " entries";
    if (auto* e = dynamic_cast<const FormatCodecExclusivePropertySetInterface*>(&p)) {
        // An exclusive set is shown by the name of its selected member, not by that member's
        // value.
        const FormatCodecPropertyInterface* chosen = e->member(e->selected());
        return chosen ? chosen->name().text() : std::string("none");
    }
    // A property of a class not tested above has no text; PropertyJson() then gives an empty
    // string literal.
    return "";
}

std::string PropertyJson(const Tessa::FormatCodecPropertyInterface& p) {
    // A text chunk is left out of the number test, so that a chunk holding "2024" stays a JSON
    // string. Other properties whose text reads as a number go out bare, and a boolean comes out
    // as the string "yes" or "no".
    if (dynamic_cast<const Tessa::PngText*>(&p) == nullptr) {
        const std::string text = PropertyText(p);
        if (IsNumber(text))
            return text;
    }
    if (auto* t = dynamic_cast<const Tessa::PngText*>(&p))
        return JsonString(t->text().text());
    return JsonString(PropertyText(p));
}

std::string JsonString(const std::string& raw) {
    // Converted first, because the loop below copies bytes from 0x80 up as they stand.
    const std::string text = ToUtf8(raw);
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

}  // namespace zeltool
