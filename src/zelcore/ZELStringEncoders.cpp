/*
 * Encodes bytes as Base64 and escapes narrow or 16-bit text for XML. Each encoder runs the same
 * loop whether it writes or only measures: a null output still advances the count, so a caller can
 * size a buffer with one call and fill it with a second. When there is a buffer, room is checked
 * before a group or an escape is written, and a lack of it throws. The two XML functions share an
 * entity lookup and a counting sink.
 */
#include "zelcore/ZELString.h"
#include "zelcore/ZELException.h"

namespace ZELCore {

namespace {

const char kStandardAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kNameAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+_";

// Null means the character has no named entity, and the caller then chooses between a numeric
// reference and the plain unit.
const char* xmlEntity(uint32_t c) {
    switch (c) {
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '&': return "&amp;";
    case '"': return "&quot;";
    case '\'': return "&apos;";
    default: return nullptr;
    }
}

const char kHex[] = "0123456789ABCDEF";

// Collects escaped output, counting always and writing only when a buffer
// is given; every write is checked against the room first.
template <typename Unit>
class XmlSink {
public:
    XmlSink(Unit* out, size_t outUnits) : m_out(out), m_room(outUnits) {}

    // Room for the whole text is claimed before its first unit is written, so an escape that does
    // not fit leaves no fragment such as "&am" behind.
    void put(const char* text) {
        size_t n = 0;
        while (text[n])
            ++n;
        reserve(n);
        for (size_t i = 0; i < n; ++i)
            put1(static_cast<unsigned char>(text[i]));
    }
    void putUnit(uint32_t c) {
        reserve(1);
        put1(c);
    }
    void putReference(uint32_t c) {
        // Two hex digits are enough because the callers pass either a single byte or a tab, line
        // feed or carriage return. A tab, 0x09, becomes "&#x09;".
        char ref[7] = {'&', '#', 'x', kHex[(c >> 4) & 0xF], kHex[c & 0xF], ';', 0};
        put(ref);
    }
    void terminate() {
        if (!m_out)
            return;
        // The terminator takes one unit that count() does not include, so a measured size must
        // grow by one unit to serve as a buffer size.
        if (m_count + 1 > m_room)
            overflow();
        m_out[m_count] = 0;
    }
    size_t count() const { return m_count; }

private:
    void reserve(size_t n) {
        if (m_out && m_count + n > m_room)
            overflow();
    }
    void put1(uint32_t c) {
        if (m_out)
            m_out[m_count] = static_cast<Unit>(c);
        ++m_count;
    }
    [[noreturn]] static void overflow() {
        ZEL_THROW(ZELOverflowException, u"XML buffer provided is too small",
                  "ZELCore::ZELString::EncodeXML");
    }

    Unit* m_out;
    size_t m_room;
    size_t m_count = 0;
};

} // namespace

size_t ZELString::EncodeBase64(const unsigned char* in, size_t inBytes, char* out, size_t outSize,
                               bool standard) {
    const char* alphabet = standard ? kStandardAlphabet : kNameAlphabet;
    if (!in)
        inBytes = 0;
    size_t count = 0;
    auto reserve = [&](size_t n) {
        if (out && count + n > outSize)
            ZEL_THROW(ZELOverflowException, u"Buffer too small", "ZELCore::ZELString::EncodeBase64");
    };
    size_t i = 0;
    // Three bytes make a 24-bit group, cut into four 6-bit indexes. "Man" is 0x4D 0x61 0x6E, which
    // gives 19, 22, 5 and 46, written as "TWFu".
    for (; i + 3 <= inBytes; i += 3) {
        reserve(4);
        uint32_t group = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        if (out) {
            out[count] = alphabet[(group >> 18) & 0x3F];
            out[count + 1] = alphabet[(group >> 12) & 0x3F];
            out[count + 2] = alphabet[(group >> 6) & 0x3F];
            out[count + 3] = alphabet[group & 0x3F];
        }
        count += 4;
    }
    size_t rest = inBytes - i;
    if (rest) {
        uint32_t group = uint32_t(in[i]) << 16;
        if (rest == 2)
            group |= uint32_t(in[i + 1]) << 8;
        // One or two leftover bytes need one character more than their number. A single 0x4D gives
        // the indexes 19 and 16: "TQ" without padding, "TQ==" in the standard form.
        size_t significant = rest + 1;
        size_t total = standard ? 4 : significant;
        reserve(total);
        if (out) {
            for (size_t k = 0; k < total; ++k)
                out[count + k] = k < significant ? alphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
        }
        count += total;
    }
    return count;
}

size_t ZELString::EncodeXML(const char* in, size_t inBytes, char* out, size_t outBytes) {
    if (!in || inBytes == 0)
        ZEL_THROW(ZELInvalidArgumentException, u"Invalid argument", "ZELCore::ZELString::EncodeXML");
    if (out && outBytes < inBytes)
        ZEL_THROW(ZELOverflowException, u"XML buffer provided is too small",
                  "ZELCore::ZELString::EncodeXML");
    XmlSink<char> sink(out, outBytes);
    for (size_t i = 0; i < inBytes; ++i) {
        auto b = static_cast<unsigned char>(in[i]);
        // A zero byte is dropped and the loop goes on, since inBytes marks the end here; the
        // 16-bit version stops at a zero unit instead.
        if (b == 0)
            continue;
        if (const char* entity = xmlEntity(b))
            sink.put(entity);
        else if (b < 0x20 || b >= 0x80)
            sink.putReference(b);
        else
            sink.putUnit(b);
    }
    sink.terminate();
    return sink.count();
}

size_t ZELString::EncodeXML(const char16_t* in, size_t inChars, char16_t* out, size_t outBytes) {
    if (!in || inChars == 0)
        ZEL_THROW(ZELInvalidArgumentException, u"Invalid argument", "ZELCore::ZELString::EncodeXML");
    if (out && outBytes < inChars)
        ZEL_THROW(ZELOverflowException, u"XML buffer provided is too small",
                  "ZELCore::ZELString::EncodeXML");
    // The sink counts in units, so the byte size is halved here and the count is doubled again in
    // the answer.
    XmlSink<char16_t> sink(out, outBytes / 2);
    for (size_t i = 0; i < inChars && in[i] != 0; ++i) {
        char16_t c = in[i];
        if (const char* entity = xmlEntity(c)) {
            sink.put(entity);
        } else if (c == '\t' || c == '\n' || c == '\r') {
            // As references they survive attribute-value normalisation.
            sink.putReference(c);
        } else if (c < 0x20) {
            // This is also reached while measuring, so unusable text is reported before anything
            // is written.
            ZEL_THROW(ZELStringException, u"Control character cannot be written to XML",
                      "ZELCore::ZELString::EncodeXML");
        } else {
            // Surrogate halves and other units from 0x80 up pass unchanged, as the output has the
            // same 16-bit form.
            sink.putUnit(c);
        }
    }
    sink.terminate();
    return sink.count() * 2;
}

} // namespace ZELCore
