/*
 * Turns text into UTF-8 or XML-escaped form and hands the result to another output stream. A
 * non-empty write first runs the encoder without an output buffer to learn the size, then takes a
 * scratch buffer from the base class, encodes into it and passes the result on. The base class
 * keeps the target, its ownership, the running total and the buffer, so the two subclasses differ
 * only in how they encode.
 */
#include "zelcore/ZELEncodingOutputStream.h"

#include <cstring>
#include <new>

#include "zelcore/ZELException.h"
#include "zelcore/ZELString.h"

namespace ZELCore {

// `flushName` is kept as a bare pointer and ends up in exceptions, which do not copy it either, so
// it must be static text. It lets the shared flush report the concrete class.
ZELEncodingStreamBase::ZELEncodingStreamBase(ZELOutputStream* next, bool ownsNext,
                                             const char* flushName)
    : m_next(next), m_ownsNext(ownsNext), m_flushName(flushName) {}

ZELEncodingStreamBase::~ZELEncodingStreamBase() {
    delete[] m_scratch;
    if (m_ownsNext)
        delete m_next;
}

// Attaching the stream already held must not delete it, or m_next would dangle; only its ownership
// changes and the total restarts.
void ZELEncodingStreamBase::attach(ZELOutputStream* next, bool owns) {
    if (m_ownsNext && m_next != next)
        delete m_next;
    m_next = next;
    m_ownsNext = owns;
    m_total = 0;
}

void ZELEncodingStreamBase::flush() {
    if (!m_next)
        throw ZELNullPointerException(u"No stream to flush", m_flushName, ZEL_WFILE, __LINE__);
    m_next->flush();
}

ZELOutputStream* ZELEncodingStreamBase::requireNext(const char* function) const {
    if (!m_next)
        throw ZELNullPointerException(u"No stream to write to", function, ZEL_WFILE, __LINE__);
    return m_next;
}

// Grows to the larger of the request and twice the old size, so slowly rising requests do not
// reallocate each time: from 100 bytes, a request for 120 gives 200 and one for 300 gives 300. The
// first buffer has exactly the requested size. The result stays owned by this object and is valid
// until the next growth.
unsigned char* ZELEncodingStreamBase::scratch(size_t needed, const char* function) {
    if (m_scratchSize < needed) {
        size_t size = needed;
        if (m_scratch && 2 * m_scratchSize > size)
            size = 2 * m_scratchSize;
        // On failure the old buffer stays as it was.
        auto* grown = new (std::nothrow) unsigned char[size];
        if (!grown)
            throw ZELMemoryException(u"Failed to allocate buffer", function, ZEL_WFILE, __LINE__);
        delete[] m_scratch;
        m_scratch = grown;
        m_scratchSize = size;
    }
    // Cleared in full even when reused, so nothing of a longer earlier write remains behind a
    // shorter one.
    std::memset(m_scratch, 0, m_scratchSize);
    return m_scratch;
}

// Relies on the caller having checked the target with requireNext and `count` against UINT32_MAX,
// since the cast would cut a larger value. The answer is the next stream's, so it counts encoded
// bytes, not input bytes.
uint32_t ZELEncodingStreamBase::passOn(size_t count) {
    m_total += count;
    return m_next->write(m_scratch, static_cast<uint32_t>(count));
}

ZELUTF8EncodingOutputStream::ZELUTF8EncodingOutputStream(ZELOutputStream* next, bool ownsNext)
    : ZELEncodingStreamBase(next, ownsNext, "ZELCore::ZELUTF8EncodingOutputStream::flush") {}

uint32_t ZELUTF8EncodingOutputStream::write(const void* buffer, uint32_t bytes) {
    static const char* const kName = "ZELCore::ZELUTF8EncodingOutputStream::write";
    requireNext(kName);
    if (bytes == 0)
        return 0;
    if (!buffer)
        throw ZELInvalidArgumentException(u"No buffer provided", kName, ZEL_WFILE, __LINE__);
    auto* text = static_cast<const char16_t*>(buffer);
    size_t needed = ZELString::EncodeUTF8(text, bytes, nullptr, 0) + 1;
    unsigned char* out = scratch(needed, kName);
    size_t count = ZELString::EncodeUTF8(text, bytes, reinterpret_cast<char*>(out), needed);
    if (count > UINT32_MAX)
        throw ZELOverflowException(u"Buffer too small", kName, ZEL_WFILE, __LINE__);
    return passOn(count);
}

ZELXMLEncodingOutputStream::ZELXMLEncodingOutputStream(ZELOutputStream* next, bool ownsNext,
                                                       bool wideInput)
    : ZELEncodingStreamBase(next, ownsNext, "ZELCore::ZELXMLEncodingOutputStream::flush"),
      m_wideInput(wideInput) {}

uint32_t ZELXMLEncodingOutputStream::write(const void* buffer, uint32_t bytes) {
    static const char* const kName = "ZELCore::ZELXMLEncodingOutputStream::write";
    requireNext(kName);
    if (bytes == 0)
        return 0;
    if (!buffer)
        throw ZELInvalidArgumentException(u"No buffer provided", kName, ZEL_WFILE, __LINE__);
    size_t count;
    if (m_wideInput) {
        auto* text = static_cast<const char16_t*>(buffer);
        // Whole characters only: 7 bytes give 3 characters, and a single byte gives none and ends
        // the write.
        size_t chars = bytes / 2;
        if (chars == 0)
            return 0;
        size_t needed = ZELString::EncodeXML(text, chars, nullptr, 0) + 2;
        // The escaper wants at least the input's size, which dropped
        // characters can make larger than the output.
        if (needed < chars)
            needed = chars;
        auto* out = reinterpret_cast<char16_t*>(scratch(needed, kName));
        count = ZELString::EncodeXML(text, chars, out, needed);
    } else {
        auto* text = static_cast<const char*>(buffer);
        size_t needed = ZELString::EncodeXML(text, bytes, nullptr, 0) + 1;
        // If 10 input bytes measure as 4, `needed` is 5 and is raised to 10 here.
        if (needed < bytes)
            needed = bytes;
        auto* out = reinterpret_cast<char*>(scratch(needed, kName));
        count = ZELString::EncodeXML(text, bytes, out, needed);
    }
    if (count > UINT32_MAX)
        throw ZELOverflowException(u"XML buffer provided is too small", kName, ZEL_WFILE, __LINE__);
    return passOn(count);
}

} // namespace ZELCore
