#pragma once

#include "zelcore/ZELCoreExport.h"

#include "zelcore/ZELCoreMemory.h"
#include "zelcore/ZELInputStream.h"
#include "zelcore/ZELOutputStream.h"

namespace ZELCore {

// Told about every read of a monitored stream.
class ZELCORE_EXPORT ZELInputStreamMonitor {
public:
    virtual ~ZELInputStreamMonitor() = default;
    virtual void notify(const void* buffer, uint32_t requested, uint32_t read) = 0;
};

// Reads from an inner stream, tells a monitor about each read and copies
// the bytes read to an output stream; both are optional.
class ZELCORE_EXPORT ZELMonitoredInputStream : public ZELInputStream, public ZELCoreMemory {
public:
    ZELMonitoredInputStream(ZELInputStream* inner, bool ownsInner);
    ZELMonitoredInputStream(const ZELMonitoredInputStream&) = delete;
    ZELMonitoredInputStream& operator=(const ZELMonitoredInputStream&) = delete;
    ~ZELMonitoredInputStream() override;

    void setMonitor(ZELInputStreamMonitor* monitor, bool owns);
    void setOutput(ZELOutputStream* copyTo, bool owns);

    uint32_t available() override;
    // Errors of the monitor or the copy-to stream come out after the bytes
    // were taken from the inner stream.
    uint32_t read(void* buffer, uint32_t bytes) override;
    int64_t seek(int origin, int32_t offset) override;

private:
    ZELInputStream* requireInner(const char* function) const;

    ZELInputStream* m_inner;
    ZELInputStreamMonitor* m_monitor = nullptr;
    ZELOutputStream* m_copyTo = nullptr;
    bool m_ownsInner;
    bool m_ownsMonitor = false;
    bool m_ownsCopyTo = false;
};

} // namespace ZELCore
