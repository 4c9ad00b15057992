/*
 * Gathers written bytes in one block of memory and hands them to a next stream when there is one.
 * The used and free counts always add up to the capacity, and the methods that move bytes update
 * them together. A write first tries the free space, then passes held bytes on, and grows the
 * block last. A block supplied by the caller follows a path of its own, which never grows.
 */
#include "zelcore/ZELBufferOutputStream.h"

#include <cstring>
#include <new>

#include "zelcore/ZELException.h"

namespace ZELCore {

ZELBufferOutputStream::ZELBufferOutputStream(ZELOutputStream* next, bool ownsNext,
                                             uint32_t initialSize)
    : m_next(next), m_ownsNext(ownsNext), m_initialSize(initialSize) {}

// Held bytes are not passed on here, so the owner has to call flush before destroying a stream
// that has a next one. A caller's buffer is left to the caller.
ZELBufferOutputStream::~ZELBufferOutputStream() {
    if (!m_external)
        delete[] m_buffer;
    if (m_ownsNext)
        delete m_next;
}

// Bytes held so far are dropped. Passing null returns the stream to having no buffer at all.
void ZELBufferOutputStream::useExternalBuffer(unsigned char* buffer, uint32_t size) {
    if (!m_external)
        delete[] m_buffer;
    m_buffer = buffer;
    m_external = buffer != nullptr;
    m_capacity = m_free = buffer ? size : 0;
    m_used = 0;
}

// May take fewer bytes than offered: with 10 free, a write of 25 stores 10 and returns 10, and the
// next one throws. Callers must check the count.
uint32_t ZELBufferOutputStream::writeExternal(const void* source, uint32_t bytes) {
    if (!m_buffer)
        ZEL_THROW(ZELNullPointerException, u"No buffer provided",
                  "ZELCore::ZELBufferOutputStream::write");
    if (bytes == 0)
        return 0;
    if (m_free == 0)
        ZEL_THROW(ZELIOException, u"Buffer full", "ZELCore::ZELBufferOutputStream::write");
    uint32_t n = bytes < m_free ? bytes : m_free;
    std::memcpy(m_buffer + m_used, source, n);
    m_used += n;
    m_free -= n;
    return n;
}

void ZELBufferOutputStream::passHeldBytesOn() {
    // A next stream that takes only part counts as failed. The counters are reset after this
    // check, so on failure the bytes are still held.
    if (m_next->write(m_buffer, m_used) != m_used)
        ZEL_THROW(ZELIOException, u"Failed to pass buffered bytes on",
                  "ZELCore::ZELBufferOutputStream::write");
    m_used = 0;
    m_free = m_capacity;
}

void ZELBufferOutputStream::grow(uint32_t bytes) {
    // Twice what is needed, so that repeated small writes rarely reallocate: 10 bytes held plus 10
    // new ones ask for 40.
    uint64_t wanted = 2 * (uint64_t(m_used) + bytes);
    uint64_t doubled = 2 * uint64_t(m_capacity);
    uint64_t newCapacity = wanted > doubled ? wanted : doubled;
    if (m_maximumCapacity && newCapacity > m_maximumCapacity)
        ZEL_THROW(ZELIOException, u"Cannot resize stream buffer - exceeded requested maximum",
                  "ZELCore::ZELBufferOutputStream::write");
    if (newCapacity > UINT32_MAX) {
        // Still room for the data itself: take the largest capacity there is.
        if (uint64_t(m_used) + bytes > UINT32_MAX)
            ZEL_THROW(ZELMemoryException, u"Failed to resize buffer",
                      "ZELCore::ZELBufferOutputStream::write");
        newCapacity = UINT32_MAX;
    }
    // The old buffer stays in place until the new one exists.
    auto* grown = new (std::nothrow) unsigned char[newCapacity];
    if (!grown)
        ZEL_THROW(ZELMemoryException, u"Failed to resize buffer",
                  "ZELCore::ZELBufferOutputStream::write");
    std::memcpy(grown, m_buffer, m_used);
    delete[] m_buffer;
    m_buffer = grown;
    m_capacity = static_cast<uint32_t>(newCapacity);
    m_free = m_capacity - m_used;
}

uint32_t ZELBufferOutputStream::write(const void* source, uint32_t bytes) {
    if (m_initialSize == 0 || m_external)
        return writeExternal(source, bytes);
    if (bytes && !source)
        ZEL_THROW(ZELInvalidArgumentException, u"No buffer provided",
                  "ZELCore::ZELBufferOutputStream::write");
    if (!m_buffer) {
        m_buffer = new (std::nothrow) unsigned char[m_initialSize];
        if (!m_buffer)
            ZEL_THROW(ZELMemoryException, u"Failed to allocate buffer",
                      "ZELCore::ZELBufferOutputStream::write");
        m_capacity = m_free = m_initialSize;
    }
    // With a next stream, capacity 16384 and 16000 bytes held, a write of 1000 passes the 16000 on
    // and then fits. A write of 20000 does not fit even the emptied buffer and grows it to 40000.
    if (bytes > m_free) {
        if (m_next && m_used > 0)
            passHeldBytesOn();
        if (bytes > m_free)
            grow(bytes);
    }
    if (bytes)
        std::memcpy(m_buffer + m_used, source, bytes);
    m_used += bytes;
    m_free -= bytes;
    return bytes;
}

// Without a next stream this does nothing, so the bytes stay available to bytes, buffer and data.
void ZELBufferOutputStream::flush() {
    if (!m_next || !m_buffer)
        return;
    // Remembered because passing the bytes on sets m_used to 0, and the memset below still needs
    // the length.
    uint32_t held = m_used;
    if (held)
        passHeldBytesOn();
    m_next->flush();
    std::memset(m_buffer, 0, held);
}

uint32_t ZELBufferOutputStream::bytes() {
    return m_used;
}

uint32_t ZELBufferOutputStream::buffer(unsigned char** pointer) {
    if (!pointer)
        ZEL_THROW(ZELInvalidArgumentException, u"No buffer provided",
                  "ZELCore::ZELBufferOutputStream::buffer");
    if (!m_buffer) {
        *pointer = nullptr;
        return 0;
    }
    // At least one byte is allocated, so a buffer that exists but is empty gives a non-null
    // pointer with a count of 0, which the caller must still delete[].
    auto* copy = new (std::nothrow) unsigned char[m_used ? m_used : 1];
    if (!copy)
        ZEL_THROW(ZELMemoryException, u"Failed to allocate new buffer",
                  "ZELCore::ZELBufferOutputStream::buffer");
    std::memcpy(copy, m_buffer, m_used);
    *pointer = copy;
    return m_used;
}

// Null until the first write has allocated the buffer.
const unsigned char* ZELBufferOutputStream::data() {
    return m_buffer;
}

} // namespace ZELCore
