/*
 * Converts text between UTF-8 and UTF-16. Decoding takes one sequence at a time from a helper that
 * reports how many bytes it used, then stores one unit or a surrogate pair. Encoding joins
 * surrogate pairs first and then emits one to four bytes. Bad text becomes U+FFFD and the
 * conversion goes on, while a buffer that is too small throws.
 */
#include "zelcore/ZELString.h"
#include "zelcore/ZELException.h"

namespace ZELCore {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Decodes one sequence starting at in[0] with `left` bytes available.
// Answers the code point (U+FFFD for a malformed sequence) and sets the
// number of bytes consumed; a malformed lead consumes one byte only.
uint32_t decodeOne(const unsigned char* in, size_t left, size_t* consumed) {
    unsigned char b0 = in[0];
    *consumed = 1;
    if (b0 < 0x80)
        return b0;
    size_t extra;
    // The smallest value that needs this many bytes; a smaller result is an overlong form. E0 80
    // 80 yields 0, which is below 0x800.
    uint32_t min;
    uint32_t code;
    // The range starts at 0xC2 because 0xC0 and 0xC1 could only begin overlong forms. Continuation
    // bytes and bytes above 0xF4 cannot lead either and end in the last branch.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        extra = 1;
        min = 0x80;
        code = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        extra = 2;
        min = 0x800;
        code = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        extra = 3;
        min = 0x10000;
        code = b0 & 0x07;
    } else {
        return kReplacement;
    }
    // A sequence cut short by the end of the input is malformed, and this test keeps the loop
    // below from reading past it.
    if (left <= extra)
        return kReplacement;
    for (size_t i = 1; i <= extra; ++i) {
        // Only the lead has been consumed at this point, so the offending byte is decoded again on
        // its own: E2 41 42 gives U+FFFD, "A" and "B".
        if (!isContinuation(in[i]))
            return kReplacement;
        // Each continuation byte adds six bits: E2 82 AC grows from 0x2 to 0x82 to 0x20AC.
        code = (code << 6) | (in[i] & 0x3F);
    }
    // Overlong forms, encoded surrogate halves and values past U+10FFFF are
    // not characters.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return kReplacement;
    *consumed = extra + 1;
    return code;
}

} // namespace

size_t ZELString::DecodeUTF8(const char* in, size_t inBytes, char16_t* out, size_t outBytes) {
    if (!out || (!in && inBytes))
        ZEL_THROW(ZELInvalidArgumentException, u"No output buffer provided",
                  "ZELCore::ZELString::DecodeUTF8");
    if (outBytes < 2)
        ZEL_THROW(ZELOverflowException, u"Buffer too small.", "ZELCore::ZELString::DecodeUTF8");
    const size_t room = outBytes - 2; // the terminator needs two bytes
    const auto* bytes = reinterpret_cast<const unsigned char*>(in);
    size_t written = 0; // bytes
    size_t pos = 0;
    // A zero byte is decoded like any other and does not end the loop; inBytes alone does.
    while (pos < inBytes) {
        size_t consumed = 0;
        uint32_t code = decodeOne(bytes + pos, inBytes - pos, &consumed);
        size_t need = code >= 0x10000 ? 4 : 2;
        // Checked for the full character, so a surrogate pair is never half written.
        if (written + need > room)
            ZEL_THROW(ZELOverflowException, u"Buffer too small.", "ZELCore::ZELString::DecodeUTF8");
        if (code >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper bits 0x3D and lower bits 0x200 give D83D and
            // DE00.
            code -= 0x10000;
            out[written / 2] = static_cast<char16_t>(0xD800 + (code >> 10));
            out[written / 2 + 1] = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out[written / 2] = static_cast<char16_t>(code);
        }
        written += need;
        pos += consumed;
    }
    out[written / 2] = 0;
    return written;
}

size_t ZELString::EncodeUTF8(const char16_t* in, size_t inBytes, char* out, size_t outBytes) {
    if (!in)
        return 0;
    if (out && outBytes == 0)
        ZEL_THROW(ZELOverflowException, u"Buffer too small", "ZELCore::ZELString::EncodeUTF8");
    const size_t room = out ? outBytes - 1 : 0; // the terminator needs one byte
    const size_t units = inBytes / 2;
    size_t count = 0;
    for (size_t i = 0; i < units && in[i] != 0; ++i) {
        uint32_t c = in[i];
        // The index test comes before the read of the next unit, so a high half in last place
        // falls through to the replacement.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && in[i + 1] >= 0xDC00 &&
            in[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement; // a lone half has no UTF-8 form
        }
        unsigned char seq[4];
        size_t n;
        if (c < 0x80) {
            seq[0] = static_cast<unsigned char>(c);
            n = 1;
        } else if (c < 0x800) {
            seq[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
            seq[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            n = 2;
        } else if (c < 0x10000) {
            // U+20AC splits into 0x2, 0x02 and 0x2C, giving E2 82 AC.
            seq[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
            seq[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            seq[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            n = 3;
        } else {
            seq[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
            seq[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
            seq[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            seq[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            n = 4;
        }
        if (out) {
            // The test covers the whole sequence, so no partial character is stored before the
            // throw.
            if (count + n > room)
                ZEL_THROW(ZELOverflowException, u"Buffer too small",
                          "ZELCore::ZELString::EncodeUTF8");
            for (size_t k = 0; k < n; ++k)
                out[count + k] = static_cast<char>(seq[k]);
        }
        count += n;
    }
    if (out)
        out[count] = 0;
    return count;
}

} // namespace ZELCore
