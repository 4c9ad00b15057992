#pragma once

#include "zelcore/ZELCoreExport.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace ZELCore {

// A string of 16-bit UTF-16 code units with value semantics. Narrow text
// entering or leaving it is UTF-8. Lengths are in code units ("characters").
// An empty string owns no buffer and converts to a null pointer.
class ZELCORE_EXPORT ZELString {
public:
    ZELString();
    ZELString(const char16_t* text);
    ZELString(const char* utf8);
    // Text in the platform's wide encoding (UTF-32 here).
    ZELString(const wchar_t* text);
    ZELString(const ZELString& other);
    ZELString(ZELString&& other) noexcept;
    ~ZELString();

    ZELString& operator=(const ZELString& other);
    ZELString& operator=(ZELString&& other) noexcept;
    ZELString& operator=(const char16_t* text);
    ZELString& operator=(const char* utf8);
    ZELString& operator=(const wchar_t* text);
    // UTF-8 bytes that need not be terminated.
    ZELString& assign(const char* utf8, size_t bytes);

    ZELString& operator+=(const ZELString& other);
    ZELString& operator+=(const char16_t* text);
    ZELString& operator+=(const char* utf8);

    // The terminated text, or null when the string is empty.
    operator const char16_t*() const { return m_length ? m_buffer : nullptr; }
    uint32_t chars() const { return m_length; }
    bool empty() const { return m_length == 0; }

    bool operator==(const ZELString& other) const;
    bool operator!=(const ZELString& other) const { return !(*this == other); }
    bool operator==(const char16_t* text) const;
    bool operator!=(const char16_t* text) const { return !(*this == text); }
    bool operator<(const ZELString& other) const;

    // Encodes into the caller's buffer and answers the byte count without the
    // terminator. An empty string answers 0 and leaves the buffer untouched.
    size_t getUTF8(char* buffer, size_t bytes) const;
    // Allocates a terminated array (delete[] by the caller) holding the text.
    size_t getUTF8(char** pointer) const;

    std::string toUTF8() const;
    std::wstring toWString() const;

    // UTF-8 to UTF-16; answers the bytes written without the terminator.
    // Malformed input decodes to U+FFFD, one per bad byte.
    static size_t DecodeUTF8(const char* in, size_t inBytes, char16_t* out, size_t outBytes);
    // UTF-16 to UTF-8, stopping at inBytes / 2 units or a 0 unit; answers the
    // bytes needed or written without the terminator. A null `out` measures.
    static size_t EncodeUTF8(const char16_t* in, size_t inBytes, char* out, size_t outBytes);
    // Base64 without a terminator. `standard` false: '_' for '/', no padding.
    static size_t EncodeBase64(const unsigned char* in, size_t inBytes, char* out, size_t outSize,
                               bool standard);
    // Escapes text for XML; both answer the output size in bytes.
    static size_t EncodeXML(const char* in, size_t inBytes, char* out, size_t outBytes);
    static size_t EncodeXML(const char16_t* in, size_t inChars, char16_t* out, size_t outBytes);

    // Parses a decimal number whatever the locale ('.' or ',' as the point).
    static double ParseDouble(const char* text);
    // Replaces a locale's decimal separator between digits by '.', in place.
    static char16_t* NormalizeDecimalPoint(char16_t* text);
    static wchar_t* NormalizeDecimalPoint(wchar_t* text);

private:
    void _store(const void* bytes, size_t byteCount, bool decodeUTF8);
    void _append(const void* bytes, size_t byteCount, bool decodeUTF8);
    void release();
    bool overlaps(const void* bytes) const;

    char16_t* m_buffer;
    uint32_t m_capacity;
    uint32_t m_length;
};

} // namespace ZELCore
