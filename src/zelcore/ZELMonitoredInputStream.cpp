/*
 * Wraps an input stream so that each read is reported to a monitor and copied to an output stream,
 * if these are set. Each of the three objects has its own ownership flag, which decides whether it
 * is deleted here.
 */
#include "zelcore/ZELMonitoredInputStream.h"

#include "zelcore/ZELException.h"

namespace ZELCore {

ZELMonitoredInputStream::ZELMonitoredInputStream(ZELInputStream* inner, bool ownsInner)
    : m_inner(inner), m_ownsInner(ownsInner) {}

ZELMonitoredInputStream::~ZELMonitoredInputStream() {
    if (m_ownsMonitor)
        delete m_monitor;
    if (m_ownsCopyTo)
        delete m_copyTo;
    if (m_ownsInner)
        delete m_inner;
}

// Passing the monitor already held keeps it and changes only its ownership; null removes it.
void ZELMonitoredInputStream::setMonitor(ZELInputStreamMonitor* monitor, bool owns) {
    if (m_ownsMonitor && m_monitor != monitor)
        delete m_monitor;
    m_monitor = monitor;
    m_ownsMonitor = owns;
}

void ZELMonitoredInputStream::setOutput(ZELOutputStream* copyTo, bool owns) {
    if (m_ownsCopyTo && m_copyTo != copyTo)
        delete m_copyTo;
    m_copyTo = copyTo;
    m_ownsCopyTo = owns;
}

ZELInputStream* ZELMonitoredInputStream::requireInner(const char* function) const {
    if (!m_inner)
        throw ZELNullPointerException(u"No underlying input stream", function, ZEL_WFILE, __LINE__);
    return m_inner;
}

uint32_t ZELMonitoredInputStream::available() {
    return requireInner("ZELCore::ZELMonitoredInputStream::available")->available();
}

// The monitor is told before the copy is made, so it hears of a read even if the copy then fails.
// If 100 bytes are requested and 60 read, it gets both numbers, and the copy must answer exactly
// 60. At the end of input the monitor is still told, with 0, and the copy is flushed but not
// written.
uint32_t ZELMonitoredInputStream::read(void* buffer, uint32_t bytes) {
    uint32_t n = requireInner("ZELCore::ZELMonitoredInputStream::read")->read(buffer, bytes);
    if (m_monitor)
        m_monitor->notify(buffer, bytes, n);
    if (m_copyTo) {
        // A copy that takes fewer bytes than were read would be silently short.
        if (n && m_copyTo->write(buffer, n) != n)
            ZEL_THROW(ZELIOException, u"Failed to copy the bytes read",
                      "ZELCore::ZELMonitoredInputStream::read");
        m_copyTo->flush();
    }
    return n;
}

// Moves the inner stream alone; neither the monitor nor the copy learns of it, so bytes read again
// are copied again.
int64_t ZELMonitoredInputStream::seek(int origin, int32_t offset) {
    return requireInner("ZELCore::ZELMonitoredInputStream::seek")->seek(origin, offset);
}

} // namespace ZELCore
