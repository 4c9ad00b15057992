#pragma once

#include "zelcore/ZELCoreExport.h"

#include "zelcore/ZELCoreMemory.h"
#include "zelcore/ZELFileDescriptor.h"
#include "zelcore/ZELOutputStream.h"

namespace ZELCore {

// Writes to an open file descriptor.
class ZELCORE_EXPORT ZELFileOutputStream : public ZELOutputStream, public ZELCoreMemory {
public:
    ZELFileOutputStream() = default;
    ZELFileOutputStream(const ZELFileOutputStream&) = delete;
    ZELFileOutputStream& operator=(const ZELFileOutputStream&) = delete;
    ~ZELFileOutputStream() override;

    // The descriptor must already be open.
    void attach(ZELFileDescriptor* descriptor, bool owns);

    void flush() override;
    uint32_t write(const void* buffer, uint32_t bytes) override;

    // Flushes and closes the descriptor, so that a failure to complete the
    // file is raised here rather than lost in a destructor.
    void close();

private:
    ZELFileDescriptor* requireDescriptor(const char* function) const;
    void detach();

    bool m_ownsDescriptor = false;
    ZELFileDescriptor* m_descriptor = nullptr;
};

} // namespace ZELCore
