// The text form of a resource library: one entry per line, pictures as
// rows of key characters. resources/README.md describes it for translators.

#include "zelplatform/resource_library.h"

#include "utf16_to_utf8.h"
#include "utf8_to_utf16.h"

#include <cstdint>
#include <map>
#include <vector>

namespace zelplatform {

namespace {

constexpr std::uint32_t kMaxId = 65535;
// Bounds a picture at 1024 x 1024 = 1048576 pixels, and with it the memory parseBitmap reserves
// before it has seen a single row.
constexpr std::int32_t kMaxPictureSide = 1024;

struct Picture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<Colour> pixels;  // top row first
};

// Parser fills the two maps directly while reading; callers of parseResourceLibrary receive the
// object as a ResourceLibrary and so see only the lookups.
class TextResourceLibrary final : public ResourceLibrary {
public:
    std::map<std::uint32_t, std::u16string> strings;
    std::map<std::uint32_t, Picture> pictures;

    // An unknown id answers an empty text, which a caller cannot tell from an entry written as "".
    std::u16string loadString(std::uint32_t id) const override {
        const auto found = strings.find(id);
        return found == strings.end() ? std::u16string() : found->second;
    }

    BitmapPtr loadBitmap(std::uint32_t id) const override {
        const auto found = pictures.find(id);
        if (found == pictures.end())
            return nullptr;
        const Picture& picture = found->second;
        // Screen-compatible: 32 bits per pixel, blue, green, red, unused.
        std::vector<std::uint8_t> bits;
        // Four bytes per pixel make every row an even number of bytes, so the rows need no padding
        // to match what createBitmap expects: a width of 3 gives 12 bytes.
        bits.reserve(picture.pixels.size() * 4);
        for (Colour c : picture.pixels) {
            bits.push_back(blueOf(c));
            bits.push_back(greenOf(c));
            bits.push_back(redOf(c));
            bits.push_back(0);
        }
        return createBitmap(picture.width, picture.height, 1, 32, bits.data(), bits.size());
    }
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Reads the text once, line by line, through nextLine. The parse methods take views into the
// caller's text, which must outlive the parser, and report trouble by returning false with
// message_ set through failed().
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::unique_ptr<ResourceLibrary> run(std::string* error) {
        auto library = std::make_unique<TextResourceLibrary>();
        library_ = library.get();
        std::string_view line;
        while (nextLine(line)) {
            if (line.empty() || line[0] == '#')
                continue;
            const std::string_view keyword = word(line);
            bool ok;
            if (keyword == "string")
                ok = parseString(line);
            else if (keyword == "bitmap")
                ok = parseBitmap(line);
            else
                ok = failed("unknown entry '" + std::string(keyword) + "'");
            if (!ok) {
                // For an error inside a bitmap this names the offending inner line, not the line
                // that opened the bitmap, because parseBitmap advances the same counter. Entries
                // read so far are dropped with the library.
                if (error)
                    *error = "line " + std::to_string(lineNumber_) + ": " + message_;
                return nullptr;
            }
        }
        return library;
    }

private:
    // The next line with leading blanks and trailing blanks removed.
    bool nextLine(std::string_view& line) {
        // The position may lie one past the end after a last line without a newline, hence >=
        // rather than ==. A text that ends in a newline yields no extra empty line.
        if (position_ >= text_.size())
            return false;
        std::size_t end = text_.find('\n', position_);
        if (end == std::string_view::npos)
            end = text_.size();
        line = text_.substr(position_, end - position_);
        position_ = end + 1;
        ++lineNumber_;
        trim(line);
        return true;
    }

    static void trim(std::string_view& s) {
        while (!s.empty() && (isBlank(s.front())))
            s.remove_prefix(1);
        // Dropping the carriage return lets files with CRLF line ends parse the same way.
        while (!s.empty() && (isBlank(s.back()) || s.back() == '\r'))
            s.remove_suffix(1);
    }

    // Takes the next blank-separated word off the front of `s`.
    static std::string_view word(std::string_view& s) {
        // Expects `s` to be trimmed at the front; a leading blank would give an empty word. The
        // remainder is trimmed again, so calls can be chained, and an exhausted line answers an
        // empty word.
        std::size_t n = 0;
        while (n < s.size() && !isBlank(s[n]))
            ++n;
        const std::string_view w = s.substr(0, n);
        s.remove_prefix(n);
        trim(s);
        return w;
    }

    // Returning false lets callers record the message and leave in one expression, also at the end
    // of an || chain.
    bool failed(const std::string& message) {
        message_ = message;
        return false;
    }

    bool number(std::string_view& s, std::uint32_t low, std::uint32_t high, const char* what,
                std::uint32_t& value) {
        const std::string wrong = std::string("the ") + what + " must be a number from " +
                                  std::to_string(low) + " to " + std::to_string(high);
        const std::string_view w = word(s);
        // Nine digits at most reach 999999999, which fits 32 bits, so the sum below cannot
        // overflow before the range check. Signs are refused as non-digits, while leading zeros
        // are accepted.
        if (w.empty() || w.size() > 9)
            return failed(wrong);
        std::uint32_t v = 0;
        for (char c : w) {
            if (c < '0' || c > '9')
                return failed(wrong);
            v = v * 10 + std::uint32_t(c - '0');
        }
        if (v < low || v > high)
            return failed(wrong);
        value = v;
        return true;
    }

    // `rest` must already be trimmed. A '#' here starts a trailing comment, which is allowed after
    // an entry.
    bool restIsEmpty(std::string_view rest) {
        return rest.empty() || rest[0] == '#' || failed("unexpected text after the entry");
    }

    bool parseString(std::string_view line) {
        std::uint32_t id;
        if (!number(line, 1, kMaxId, "string number", id))
            return false;
        if (line.empty() || line[0] != '"')
            return failed("expected a quoted text");
        std::string utf8;
        std::size_t i = 1;
        // Leaves `i` on the closing quote. A '#' before that quote is ordinary text, since
        // comments are looked for only in what follows.
        for (;; ++i) {
            if (i >= line.size())
                return failed("text without a closing quote");
            const char c = line[i];
            if (c == '"')
                break;
            // Bytes are copied unchecked; the UTF-8 test comes after the loop. Scanning bytewise
            // is sound because the bytes of multi-byte characters are all 0x80 or above and cannot
            // pass for a quote or backslash.
            if (c != '\\') {
                utf8.push_back(c);
                continue;
            }
            if (++i >= line.size())
                return failed("text without a closing quote");
            switch (line[i]) {
            case '\\': utf8.push_back('\\'); break;
            case '"': utf8.push_back('"'); break;
            case 'n': utf8.push_back('\n'); break;
            case 't': utf8.push_back('\t'); break;
            default: return failed(std::string("unknown escape '\\") + line[i] + "'");
            }
        }
        std::string_view rest = line.substr(i + 1);
        trim(rest);
        if (!restIsEmpty(rest))
            return false;
        std::u16string text;
        if (!utf8ToUtf16(utf8, text))
            return failed("text is not valid UTF-8");
        // emplace keeps the first entry and reports the clash, so a repeated number is an error
        // rather than an override.
        if (!library_->strings.emplace(id, std::move(text)).second)
            return failed("string " + std::to_string(id) + " is given twice");
        return true;
    }

    bool parseBitmap(std::string_view line) {
        std::uint32_t id, width, height;
        // The order matters: each number() call takes its word off the front of `line`, and
        // restIsEmpty sees what is left.
        if (!number(line, 1, kMaxId, "bitmap number", id) ||
            !number(line, 1, kMaxPictureSide, "width", width) ||
            !number(line, 1, kMaxPictureSide, "height", height) || !restIsEmpty(line))
            return false;
        if (library_->pictures.count(id))
            return failed("bitmap " + std::to_string(id) + " is given twice");

        Picture picture;
        picture.width = std::int32_t(width);
        picture.height = std::int32_t(height);
        picture.pixels.reserve(std::size_t(width) * height);
        std::map<char, Colour> keys;
        std::uint32_t rows = 0;
        std::string_view body;
        while (nextLine(body)) {
            if (body.empty() || body[0] == '#')
                continue;
            const std::string_view keyword = word(body);
            // The picture enters the library only here, once all its rows are present, so a failed
            // bitmap is never stored.
            if (keyword == "end") {
                if (!restIsEmpty(body))
                    return false;
                if (rows != height)
                    return failed("bitmap " + std::to_string(id) + " has " + std::to_string(rows) +
                                  " rows, expected " + std::to_string(height));
                library_->pictures.emplace(id, std::move(picture));
                return true;
            }
            if (keyword == "colour") {
                // Rows are turned into colours as they are read, so the keys must be complete
                // before the first one.
                if (rows != 0)
                    return failed("colours must come before the rows");
                if (!parseColour(body, keys))
                    return false;
            } else if (keyword == "row") {
                if (rows == height)
                    return failed("more rows than the height");
                // One byte is one pixel. A row cannot carry a trailing comment, because '#' is
                // itself a valid key and would count as a pixel.
                if (body.size() != width)
                    return failed("row of " + std::to_string(body.size()) + " pixels, expected " +
                                  std::to_string(width));
                for (char key : body) {
                    const auto found = keys.find(key);
                    if (found == keys.end())
                        return failed(std::string("undefined colour key '") + key + "'");
                    picture.pixels.push_back(found->second);
                }
                ++rows;
            } else {
                return failed("expected 'colour', 'row' or 'end' in bitmap " + std::to_string(id));
            }
        }
        return failed("bitmap " + std::to_string(id) + " without 'end'");
    }

    bool parseColour(std::string_view line, std::map<char, Colour>& keys) {
        const std::string_view key = word(line);
        // The range leaves out blanks, which would be trimmed or split off a row, and bytes
        // outside ASCII.
        if (key.size() != 1 || key[0] < '!' || key[0] > '~')
            return failed("a colour key is one visible character");
        const std::string_view hex = word(line);
        if (!restIsEmpty(line))
            return false;
        if (hex.size() != 6)
            return failed("a colour is six hexadecimal digits, RRGGBB");
        std::uint32_t rgb = 0;
        for (char c : hex) {
            std::uint32_t digit;
            if (c >= '0' && c <= '9')
                digit = std::uint32_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                digit = std::uint32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                digit = std::uint32_t(c - 'A' + 10);
            else
                return failed("a colour is six hexadecimal digits, RRGGBB");
            rgb = rgb << 4 | digit;
        }
        // For FF8000 rgb is 0xFF8000, which splits into red 0xFF, green 0x80 and blue 0x00;
        // makeColour then packs them in the opposite order, as 0x000080FF.
        if (!keys.emplace(key[0], makeColour(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8),
                                             std::uint8_t(rgb)))
                 .second)
            return failed(std::string("colour key '") + key[0] + "' is given twice");
        return true;
    }

    std::string_view text_;
    std::size_t position_ = 0;
    // Counts from 1 once reading starts, including blank and comment lines, so it matches an
    // editor's numbering.
    std::size_t lineNumber_ = 0;
    std::string message_;
    // Borrowed from the unique_ptr in run(), and meant for use only during that call.
    TextResourceLibrary* library_ = nullptr;
};

}  // namespace

std::string loadStringAsUtf8(const ResourceLibrary& library, std::uint32_t id) {
    return utf16ToUtf8(library.loadString(id));
}

// `error` may be null and is written only on failure. The library copies what it keeps, so `text`
// need not outlive this call.
std::unique_ptr<ResourceLibrary> parseResourceLibrary(std::string_view text, std::string* error) {
    return Parser(text).run(error);
}

}  // namespace zelplatform
