/*
 * Reads through an attached descriptor while keeping its own count of the bytes left. Attaching
 * sets the count from the file size, reading lowers it and seeking works it out afresh; until a
 * descriptor is attached, these operations throw.
 */
#include "zelcore/ZELFileInputStream.h"

#include "zelcore/ZELException.h"

namespace ZELCore {

ZELFileInputStream::~ZELFileInputStream() {
    detach();
}

// Resetting the fields makes a repeated call harmless, as no ownership is left to act on.
void ZELFileInputStream::detach() {
    if (m_ownsDescriptor)
        delete m_descriptor;
    m_descriptor = nullptr;
    m_ownsDescriptor = false;
    m_available = 0;
}

ZELFileDescriptor* ZELFileInputStream::requireDescriptor(const char* function) const {
    if (!m_descriptor)
        throw ZELInvalidArgumentException(u"No file currently attached", function, ZEL_WFILE,
                                          __LINE__);
    return m_descriptor;
}

void ZELFileInputStream::attach(ZELFileDescriptor* descriptor, bool owns) {
    if (!descriptor)
        ZEL_THROW(ZELInvalidArgumentException, u"No file provided",
                  "ZELCore::ZELFileInputStream::attach");
    // Re-attaching the same descriptor skips the detach, which could delete the object about to be
    // used.
    if (descriptor != m_descriptor)
        detach();
    m_descriptor = descriptor;
    m_ownsDescriptor = owns;
    // Counts the whole file, so the descriptor is expected to stand at its start.
    m_available = descriptor->size();
}

uint32_t ZELFileInputStream::available() {
    requireDescriptor("ZELCore::ZELFileInputStream::available");
    // Capped for the 32-bit answer; m_available itself keeps the full count.
    return m_available > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(m_available);
}

uint32_t ZELFileInputStream::read(void* buffer, uint32_t bytes) {
    uint32_t n = requireDescriptor("ZELCore::ZELFileInputStream::read")->read(buffer, bytes);
    m_available = n < m_available ? m_available - n : 0;
    return n;
}

int64_t ZELFileInputStream::seek(int origin, int32_t offset) {
    ZELFileDescriptor* descriptor = requireDescriptor("ZELCore::ZELFileInputStream::seek");
    uint64_t size = descriptor->size();
    int64_t before = descriptor->seek(origin, offset);
    // The remaining count follows from the new position; a position past
    // the end leaves nothing to read.
    int64_t target = offset;
    // With size 100 and position 40, origin 1 and offset -10 give target 30 and 70 bytes left;
    // origin 2 and offset -20 give 80 and 20 left.
    if (origin == 1)
        target += before;
    else if (origin == 2)
        target += static_cast<int64_t>(size);
    if (target < 0)
        target = 0;
    m_available = uint64_t(target) < size ? size - uint64_t(target) : 0;
    return before;
}

} // namespace ZELCore
