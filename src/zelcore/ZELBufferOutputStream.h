#pragma once

#include "zelcore/ZELCoreExport.h"

#include "zelcore/ZELCoreMemory.h"
#include "zelcore/ZELOutputStream.h"

namespace ZELCore {

// Collects written bytes in memory. With a next stream it passes the held
// bytes on whenever a write does not fit, instead of growing; without one
// it grows by doubling. With an initial size of 0 it writes only into a
// buffer supplied by the caller.
class ZELCORE_EXPORT ZELBufferOutputStream : public ZELOutputStream, public ZELCoreMemory {
public:
    ZELBufferOutputStream(ZELOutputStream* next, bool ownsNext, uint32_t initialSize);
    ZELBufferOutputStream(const ZELBufferOutputStream&) = delete;
    ZELBufferOutputStream& operator=(const ZELBufferOutputStream&) = delete;
    ~ZELBufferOutputStream() override;

    void flush() override;
    uint32_t write(const void* buffer, uint32_t bytes) override;
    // Bytes held.
    virtual uint32_t bytes();
    // Stores a new copy of the held bytes (delete[] by the caller), or null
    // when nothing was ever written; answers the count.
    virtual uint32_t buffer(unsigned char** pointer);
    // The internal buffer, valid until the next write or flush.
    virtual const unsigned char* data();

    uint32_t capacity() const { return m_capacity; }
    // 0 means no limit.
    void setMaximumCapacity(uint32_t maximum) { m_maximumCapacity = maximum; }
    // The caller's buffer for a stream with initial size 0; not owned.
    void useExternalBuffer(unsigned char* buffer, uint32_t size);

private:
    uint32_t writeExternal(const void* source, uint32_t bytes);
    void passHeldBytesOn();
    void grow(uint32_t bytes);

    unsigned char* m_buffer = nullptr;
    uint32_t m_used = 0;
    uint32_t m_capacity = 0;
    uint32_t m_free = 0;
    ZELOutputStream* m_next;
    bool m_ownsNext;
    uint32_t m_maximumCapacity = 0;
    uint32_t m_initialSize;
    bool m_external = false;
};

} // namespace ZELCore
