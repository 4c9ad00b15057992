#include "zelcore/ZELString.h"

#include <cstring>
#include <new>

#include "zelcore/ZELException.h"
#include "zelcore/ZELPointer.h"

namespace ZELCore {

namespace {

// Buffers of up to this many characters are reused by a shorter assignment.
constexpr uint32_t kReuseLimit = 64;

size_t unitCount(const char16_t* text) {
    size_t n = 0;
    if (text)
        while (text[n])
            ++n;
    return n;
}

std::u16string fromUTF32(const wchar_t* text) {
    std::u16string out;
    if (!text)
        return out;
    // Where wide characters are 16 bits (Windows), wide text is UTF-16.
    if constexpr (sizeof(wchar_t) == sizeof(char16_t)) {
        for (; *text; ++text)
            out.push_back(static_cast<char16_t>(*text));
        return out;
    }
    for (; *text; ++text) {
        uint32_t c = static_cast<uint32_t>(*text);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(u'\xFFFD');
        } else if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

} // namespace

ZELString::ZELString() : m_buffer(nullptr), m_capacity(0), m_length(0) {}

// Delegating first sets the members to the empty state, which _store needs because it inspects and
// may free the old buffer.
ZELString::ZELString(const char16_t* text) : ZELString() {
    _store(text, unitCount(text) * 2, false);
}

ZELString::ZELString(const char* utf8) : ZELString() {
    _store(utf8, utf8 ? std::strlen(utf8) : 0, true);
}

ZELString::ZELString(const wchar_t* text) : ZELString() {
    *this = text;
}

ZELString::ZELString(const ZELString& other) : ZELString() {
    _store(other.m_buffer, size_t(other.m_length) * 2, false);
}

ZELString::ZELString(ZELString&& other) noexcept
    : m_buffer(other.m_buffer), m_capacity(other.m_capacity), m_length(other.m_length) {
    // The source must let go of the buffer, or both destructors would free it. It stays usable as
    // an empty string.
    other.m_buffer = nullptr;
    other.m_capacity = 0;
    other.m_length = 0;
}

ZELString::~ZELString() {
    release();
}

ZELString& ZELString::operator=(const ZELString& other) {
    if (this != &other)
        _store(other.m_buffer, size_t(other.m_length) * 2, false);
    return *this;
}

ZELString& ZELString::operator=(ZELString&& other) noexcept {
    // Without this test, moving a string onto itself would free its own text.
    if (this != &other) {
        release();
        m_buffer = other.m_buffer;
        m_capacity = other.m_capacity;
        m_length = other.m_length;
        other.m_buffer = nullptr;
        other.m_capacity = 0;
        other.m_length = 0;
    }
    return *this;
}

ZELString& ZELString::operator=(const char16_t* text) {
    _store(text, unitCount(text) * 2, false);
    return *this;
}

ZELString& ZELString::operator=(const char* utf8) {
    _store(utf8, utf8 ? std::strlen(utf8) : 0, true);
    return *this;
}

ZELString& ZELString::operator=(const wchar_t* text) {
    std::u16string units = fromUTF32(text);
    _store(units.data(), units.size() * 2, false);
    return *this;
}

// Takes an explicit length, so the bytes need no terminator.
ZELString& ZELString::assign(const char* utf8, size_t bytes) {
    _store(utf8, bytes, true);
    return *this;
}

ZELString& ZELString::operator+=(const ZELString& other) {
    _append(other.m_buffer, size_t(other.m_length) * 2, false);
    return *this;
}

ZELString& ZELString::operator+=(const char16_t* text) {
    _append(text, unitCount(text) * 2, false);
    return *this;
}

ZELString& ZELString::operator+=(const char* utf8) {
    _append(utf8, utf8 ? std::strlen(utf8) : 0, true);
    return *this;
}

bool ZELString::operator==(const ZELString& other) const {
    if (m_length != other.m_length)
        return false;
    // Empty strings may have a null buffer, so memcmp is not reached for them.
    return m_length == 0 || std::memcmp(m_buffer, other.m_buffer, size_t(m_length) * 2) == 0;
}

bool ZELString::operator==(const char16_t* text) const {
    if (!text || text[0] == 0)
        return m_length == 0;
    if (m_length == 0)
        return false;
    // Compare up to and including our terminator: a longer argument differs
    // at that position, a shorter one ends early.
    for (uint32_t i = 0; i <= m_length; ++i) {
        if (m_buffer[i] != text[i])
            return false;
        // Both being zero before m_length means this string contains a zero unit, which a
        // terminated argument cannot match.
        if (text[i] == 0)
            return i == m_length;
    }
    return true;
}

bool ZELString::operator<(const ZELString& other) const {
    if (m_length == 0)
        return other.m_length != 0;
    if (other.m_length == 0)
        return false;
    // Orders by 16-bit unit, so characters stored as surrogate pairs sort before U+E000. If one
    // text begins with the other, the shorter comes first: "ab" is less than "abc".
    uint32_t common = m_length < other.m_length ? m_length : other.m_length;
    for (uint32_t i = 0; i < common; ++i) {
        if (m_buffer[i] != other.m_buffer[i])
            return m_buffer[i] < other.m_buffer[i];
    }
    return m_length < other.m_length;
}

size_t ZELString::getUTF8(char* buffer, size_t bytes) const {
    // Empty text writes nothing to the buffer, not even a terminator, and a null buffer is
    // accepted.
    if (m_length == 0)
        return 0;
    if (!buffer || bytes == 0)
        ZEL_THROW(ZELInvalidArgumentException, u"No output buffer provided",
                  "ZELCore::ZELString::getUTF8");
    return EncodeUTF8(m_buffer, size_t(m_length) * 2, buffer, bytes);
}

size_t ZELString::getUTF8(char** pointer) const {
    if (!pointer)
        ZEL_THROW(ZELInvalidArgumentException, u"No output buffer provided",
                  "ZELCore::ZELString::getUTF8");
    // The first call only measures, and the extra byte is for the terminator. The caller receives
    // the array and must free it with delete[].
    size_t needed = EncodeUTF8(m_buffer, size_t(m_length) * 2, nullptr, 0) + 1;
    char* out = new (std::nothrow) char[needed];
    if (!out)
        ZEL_THROW(ZELMemoryException, u"Failed to allocate buffer", "ZELCore::ZELString::getUTF8");
    out[0] = 0;
    size_t written = m_length ? EncodeUTF8(m_buffer, size_t(m_length) * 2, out, needed) : 0;
    *pointer = out;
    return written;
}

std::string ZELString::toUTF8() const {
    if (m_length == 0)
        return std::string();
    std::string out(EncodeUTF8(m_buffer, size_t(m_length) * 2, nullptr, 0) + 1, '\0');
    // The string was made one byte longer for the terminator; resize cuts it to the count the
    // encoder answers.
    out.resize(EncodeUTF8(m_buffer, size_t(m_length) * 2, &out[0], out.size()));
    return out;
}

std::wstring ZELString::toWString() const {
    std::wstring out;
    out.reserve(m_length);
    if constexpr (sizeof(wchar_t) == sizeof(char16_t)) {
        out.assign(m_buffer, m_buffer + m_length);
        return out;
    }
    for (uint32_t i = 0; i < m_length; ++i) {
        uint32_t c = m_buffer[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < m_length && m_buffer[i + 1] >= 0xDC00 &&
            m_buffer[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (m_buffer[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        out.push_back(static_cast<wchar_t>(c));
    }
    return out;
}

void ZELString::release() {
    delete[] m_buffer;
    m_buffer = nullptr;
    m_capacity = 0;
    m_length = 0;
}

bool ZELString::overlaps(const void* bytes) const {
    if (!m_buffer)
        return false;
    // Compared as integers, since ordering pointers to unrelated blocks with < has no specified
    // result.
    auto p = reinterpret_cast<uintptr_t>(bytes);
    auto begin = reinterpret_cast<uintptr_t>(m_buffer);
    return p >= begin && p < begin + size_t(m_capacity) * 2;
}

void ZELString::_store(const void* bytes, size_t byteCount, bool decodeUTF8) {
    if (!bytes || byteCount == 0) {
        release();
        return;
    }
    // Text taken from this string's own buffer is copied first, since the
    // buffer is cleared or replaced below.
    ZELPointer<char16_t> source;
    if (decodeUTF8 || overlaps(bytes)) {
        // A UTF-8 byte yields at most one unit, and a four-byte sequence just two, so one unit per
        // byte plus a terminator is enough.
        size_t units = byteCount + 1;
        if (units > UINT32_MAX) {
            release();
            ZEL_THROW(ZELOverflowException, u"String too long", "ZELCore::ZELString::_store");
        }
        source.reset(new (std::nothrow) char16_t[units], true);
        if (!source.get()) {
            release();
            ZEL_THROW(ZELMemoryException, u"Failed to allocate decoding buffer",
                      "ZELCore::ZELString::_store");
        }
        if (decodeUTF8) {
            byteCount = DecodeUTF8(static_cast<const char*>(bytes), byteCount, source.get(),
                                   units * 2);
        } else {
            std::memcpy(source.get(), bytes, byteCount);
        }
        bytes = source.get();
        if (byteCount == 0) {
            release();
            return;
        }
    }
    // Rounds up, so 5 bytes make 3 units; the cleared buffer supplies the missing half.
    size_t newLength = (byteCount + 1) / 2;
    // The capacity is one more than the length and has to fit in 32 bits.
    if (newLength >= UINT32_MAX) {
        release();
        ZEL_THROW(ZELOverflowException, u"String too long", "ZELCore::ZELString::_store");
    }
    // With a capacity of 11, a new text of 4 units reuses the buffer and the capacity stays 11. A
    // capacity of 101 is past the limit, so the block is replaced by one of exact size.
    if (!(m_buffer && newLength < m_capacity && m_capacity <= kReuseLimit)) {
        release();
        m_buffer = new (std::nothrow) char16_t[newLength + 1];
        if (!m_buffer)
            ZEL_THROW(ZELMemoryException, u"Failed to allocate new heap buffer",
                      "ZELCore::ZELString::_store");
        m_capacity = static_cast<uint32_t>(newLength + 1);
    }
    // Clears the whole capacity and not just the new length, so nothing of a longer old text
    // remains behind the terminator.
    std::memset(m_buffer, 0, size_t(m_capacity) * 2);
    std::memcpy(m_buffer, bytes, byteCount);
    m_length = static_cast<uint32_t>(newLength);
}

void ZELString::_append(const void* bytes, size_t byteCount, bool decodeUTF8) {
    if (!bytes || byteCount == 0)
        return;
    if (m_length == 0) {
        _store(bytes, byteCount, decodeUTF8);
        return;
    }
    ZELPointer<char16_t> decoded;
    // Decoded before the length is worked out, because the number of units is not known from the
    // UTF-8 bytes.
    if (decodeUTF8) {
        size_t units = byteCount + 1;
        decoded.reset(new (std::nothrow) char16_t[units], true);
        if (!decoded.get()) {
            release();
            ZEL_THROW(ZELMemoryException, u"Failed to allocate decoding buffer",
                      "ZELCore::ZELString::_append");
        }
        byteCount = DecodeUTF8(static_cast<const char*>(bytes), byteCount, decoded.get(), units * 2);
        bytes = decoded.get();
        if (byteCount == 0)
            return;
    }
    size_t added = (byteCount + 1) / 2;
    size_t newLength = size_t(m_length) + added;
    if (newLength >= UINT32_MAX) {
        release();
        ZEL_THROW(ZELOverflowException, u"String too long", "ZELCore::ZELString::_append");
    }
    // With capacity 11 and length 4, adding 6 units needs exactly 11 and happens in place; adding
    // 7 needs 12 and goes through a joined copy. Text from this string's own buffer also takes the
    // copy, as memcpy requires separate ranges.
    if (m_capacity < newLength + 1 || overlaps(bytes)) {
        ZELPointer<char16_t> joined(new (std::nothrow) char16_t[newLength + 1], true);
        if (!joined.get()) {
            release();
            ZEL_THROW(ZELMemoryException, u"Failed to allocate new buffer",
                      "ZELCore::ZELString::_append");
        }
        joined[newLength] = 0;
        joined[newLength - 1] = 0; // an odd byte count fills only half of the last unit
        std::memcpy(joined.get(), m_buffer, size_t(m_length) * 2);
        std::memcpy(joined.get() + m_length, bytes, byteCount);
        // Copies the joined text once more into a buffer of this string; the temporary frees
        // itself on return.
        _store(joined.get(), newLength * 2, false);
        return;
    }
    // The tail beyond the text is kept zeroed, so it already terminates.
    std::memcpy(m_buffer + m_length, bytes, byteCount);
    m_length = static_cast<uint32_t>(newLength);
}

} // namespace ZELCore
