/*
 * Hands out identifiers as hexadecimal or Base64 text. The front object creates a platform
 * generator on first use and, when that one reports that it cannot deliver, switches to a portable
 * generator fed by the clock and random draws. Both keep the identifier in binary and render it
 * into a text member on each call, so a returned reference changes with later calls. Stepping
 * raises part of the identifier and makes a fresh one only when that part is used up.
 */
#include "zelcore/ZELUUID.h"

#include <chrono>
#include <cstdio>
#include <new>

#include "zelcore/ZELException.h"
#include "zelplatform/random.h"

namespace ZELCore {

namespace {

// Storing by shifts makes the byte order independent of the machine.
void storeLE32(uint8_t* out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(v >> (8 * i));
}

void storeLE16(uint8_t* out, uint32_t v) {
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
}

void setBase64(ZELString& text, const uint8_t (&bytes)[16]) {
    // Sixteen bytes encode to 22 characters, 20 for five full groups and 2 for the last byte. The
    // 23rd stays zero and ends the text, as the encoder writes no terminator.
    char out[23] = {};
    ZELString::EncodeBase64(bytes, 16, out, 22, false);
    text = out;
}

// Draws of 0-32767 from the system's random source, or from a counter-
// seeded generator when that source is unavailable.
uint32_t draw15() {
    uint16_t value = 0;
    if (!zelplatform::randomBytes(&value, sizeof value)) {
        // The seed is made odd because a state of zero would stay zero through the shifts below.
        // Each thread has its own state and needs no lock.
        thread_local uint64_t state =
            uint64_t(std::chrono::high_resolution_clock::now().time_since_epoch().count()) | 1;
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        value = static_cast<uint16_t>(state >> 48);
    }
    return value & 0x7FFF;
}

} // namespace

// Platform generator -------------------------------------------------------

ZELUUIDImpl_Win32::ZELUUIDImpl_Win32(ZELUUIDSource source)
    : m_source(source ? source : zelplatform::createUuid) {}

ZELUUIDImpl* ZELUUIDImpl_Win32::clone() const {
    auto* copy = new (std::nothrow) ZELUUIDImpl_Win32(m_source);
    if (!copy)
        ZEL_THROW(ZELMemoryException, u"Failed to allocate clone",
                  "ZELCore::ZELUUIDImpl_Win32::clone");
    copy->m_guid = m_guid; // the copy's text is empty: its first uuid makes a new one
    return copy;
}

void ZELUUIDImpl_Win32::format(bool base64) {
    if (base64) {
        uint8_t bytes[16];
        // The numeric fields are stored lowest byte first, while the hexadecimal form prints them
        // highest digit first. A data1 of 0x01020304 is encoded as 04 03 02 01 but printed as
        // 01020304.
        storeLE32(bytes, m_guid.data1);
        storeLE16(bytes + 4, m_guid.data2);
        storeLE16(bytes + 6, m_guid.data3);
        for (int i = 0; i < 8; ++i)
            bytes[8 + i] = m_guid.data4[i];
        setBase64(m_text, bytes);
        return;
    }
    // 32 digits, 4 hyphens and the terminator.
    char out[37];
    const uint8_t* d = m_guid.data4;
    std::snprintf(out, sizeof out, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  unsigned(m_guid.data1), unsigned(m_guid.data2), unsigned(m_guid.data3), d[0],
                  d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
    m_text = out;
}

const ZELString& ZELUUIDImpl_Win32::uuid(bool base64) {
    // Empty text marks that no identifier has been drawn yet. Once there is one, further calls
    // only render it again, in either form.
    if (m_text.empty()) {
        zelplatform::Guid guid{};
        // An identifier unique on this computer only is good enough.
        if (m_source(&guid) == zelplatform::UuidResult::NoAddress)
            ZEL_THROW(ZELNotImplementedException, u"Failed to acquire UUID",
                      "ZELCore::ZELUUIDImpl_Win32::uuid");
        // Stored only after the source has delivered, so a throw leaves the generator still
        // waiting for its first identifier.
        m_guid = guid;
    }
    format(base64);
    return m_text;
}

const ZELString& ZELUUIDImpl_Win32::next(bool base64) {
    if (!m_text.empty()) {
        // The first field serves as a counter up to this bound, which avoids asking the source at
        // each step.
        if (m_guid.data1 < 0xFFFFFFEEu) {
            ++m_guid.data1;
            format(base64);
            return m_text;
        }
        // Clearing the text makes the call below draw a new identifier.
        m_text = ZELString();
    }
    return uuid(base64);
}

// Portable generator -------------------------------------------------------

ZELUUIDImpl_ANSI::ZELUUIDImpl_ANSI() {
    makeFresh();
}

ZELUUIDImpl_ANSI::ZELUUIDImpl_ANSI(const uint8_t (&bytes)[16]) {
    for (int i = 0; i < 16; ++i)
        m_bytes[i] = bytes[i];
}

ZELUUIDImpl* ZELUUIDImpl_ANSI::clone() const {
    auto* copy = new (std::nothrow) ZELUUIDImpl_ANSI(m_bytes);
    if (!copy)
        ZEL_THROW(ZELMemoryException, u"Failed to allocate clone", "ZELCore::ZELUUIDImpl_ANSI::clone");
    // Text and bytes both go along, so the copy continues from the same identifier.
    copy->m_text = m_text;
    return copy;
}

void ZELUUIDImpl_ANSI::makeFresh() {
    uint64_t t = static_cast<uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    uint32_t h = static_cast<uint32_t>(t >> 32);
    uint32_t l = static_cast<uint32_t>(t);
    // The two halves of the high clock word trade places: 0x00012345 gives 0x23451001, stored as
    // 01 10 45 23.
    storeLE32(m_bytes, ((h >> 16) & 0x0FFF) | 0x1000 | ((h & 0xFFFF) << 16));
    storeLE32(m_bytes + 4, l);
    storeLE16(m_bytes + 8, (draw15() & 0x3FFF) | 0x8000);
    uint32_t r1 = draw15(), r2 = draw15(), r3 = draw15();
    storeLE16(m_bytes + 10, r3);
    storeLE16(m_bytes + 12, r2);
    storeLE16(m_bytes + 14, r1);
}

void ZELUUIDImpl_ANSI::format(bool base64) {
    if (base64) {
        setBase64(m_text, m_bytes);
        return;
    }
    const uint8_t* b = m_bytes;
    char out[37];
    std::snprintf(out, sizeof out,
                  "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    m_text = out;
}

const ZELString& ZELUUIDImpl_ANSI::uuid(bool base64) {
    format(base64);
    return m_text;
}

// The bytes fill up one after another without a carry, so a step does not return to an earlier
// value: 00 00 10 FE goes to 00 00 10 FF and then to 00 00 11 FF.
const ZELString& ZELUUIDImpl_ANSI::next(bool base64) {
    // Count in the first four bytes; a byte at 0xFF stays there.
    if (m_bytes[3] < 0xFF)
        ++m_bytes[3];
    else if (m_bytes[2] < 0xFF)
        ++m_bytes[2];
    else if (m_bytes[1] < 0xFF)
        ++m_bytes[1];
    else if (m_bytes[0] < 0xFE)
        ++m_bytes[0];
    else
        makeFresh();
    format(base64);
    return m_text;
}

// Front ----------------------------------------------------------------------

ZELUUID::ZELUUID(ZELUUIDSource source) : m_source(source) {}

ZELUUID::ZELUUID(const ZELUUID& other)
    : m_impl(other.m_impl ? other.m_impl->clone() : nullptr), m_source(other.m_source) {}

ZELUUID& ZELUUID::operator=(const ZELUUID& other) {
    // Assigning to itself must do nothing, since a cloned platform generator starts without text
    // and would lose the current identifier.
    if (this != &other) {
        // Cloned before the old generator is deleted, so this object stays intact if cloning
        // throws.
        ZELUUIDImpl* impl = other.m_impl ? other.m_impl->clone() : nullptr;
        delete m_impl;
        m_impl = impl;
        m_source = other.m_source;
    }
    return *this;
}

ZELUUID::~ZELUUID() {
    delete m_impl;
}

const ZELString& ZELUUID::call(bool next, bool base64, const char* function) {
    // Creation waits until the first call, so an unused object allocates nothing.
    if (!m_impl) {
        m_impl = new (std::nothrow) ZELUUIDImpl_Win32(m_source);
        if (!m_impl)
            throw ZELMemoryException(u"Failed to initialize object", function, ZEL_WFILE, __LINE__);
    }
    try {
        // Only the "not implemented" exception leads to the fallback; others reach the caller.
        return next ? m_impl->next(base64) : m_impl->uuid(base64);
    } catch (const ZELNotImplementedException&) {
        delete m_impl;
        // The replacement stays in place, so later calls do not try the platform source again. If
        // the allocation fails, the pointer is null and the destructor has nothing to delete
        // twice.
        m_impl = new (std::nothrow) ZELUUIDImpl_ANSI();
        if (!m_impl)
            throw ZELMemoryException(u"Failed to initialize object", function, ZEL_WFILE, __LINE__);
    }
    return next ? m_impl->next(base64) : m_impl->uuid(base64);
}

const ZELString& ZELUUID::uuid(bool base64) {
    return call(false, base64, "ZELCore::ZELUUID::uuid");
}

const ZELString& ZELUUID::next(bool base64) {
    return call(true, base64, "ZELCore::ZELUUID::next");
}

} // namespace ZELCore
