#pragma once

#include "zelcore/ZELCoreExport.h"

#include "zelcore/ZELCoreMemory.h"
#include "zelcore/ZELFileDescriptor.h"
#include "zelcore/ZELInputStream.h"

namespace ZELCore {

// Reads from an open file descriptor and counts the bytes still ahead.
class ZELCORE_EXPORT ZELFileInputStream : public ZELInputStream, public ZELCoreMemory {
public:
    ZELFileInputStream() = default;
    ZELFileInputStream(const ZELFileInputStream&) = delete;
    ZELFileInputStream& operator=(const ZELFileInputStream&) = delete;
    ~ZELFileInputStream() override;

    // The descriptor must already be open.
    void attach(ZELFileDescriptor* descriptor, bool owns);

    uint32_t available() override;
    uint32_t read(void* buffer, uint32_t bytes) override;
    int64_t seek(int origin, int32_t offset) override;

private:
    ZELFileDescriptor* requireDescriptor(const char* function) const;
    void detach();

    bool m_ownsDescriptor = false;
    uint64_t m_available = 0;
    ZELFileDescriptor* m_descriptor = nullptr;
};

} // namespace ZELCore
