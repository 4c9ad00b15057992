#pragma once

#include "zelcore/ZELCoreExport.h"

#include <cstdio>

#include "zelcore/ZELCoreMemory.h"
#include "zelcore/ZELFileDescriptor.h"

namespace ZELCore {

// A file on disk opened through the C library's streams with an fopen mode
// such as "rb" or "wb".
class ZELCORE_EXPORT ZELStreamFileDescriptor : public ZELFileDescriptor, public ZELCoreMemory {
public:
    ZELStreamFileDescriptor(const ZELFile& file, const ZELString& mode);
    ~ZELStreamFileDescriptor() override;

    void open() override;
    // Closes the file; a failure to write out its last bytes raises.
    void close() override;
    uint64_t size() override;
    uint32_t read(void* buffer, uint32_t bytes) override;
    int64_t seek(int origin, int32_t offset) override;
    uint32_t write(const void* buffer, uint32_t bytes) override;
    void flush() override;

    bool isOpen() const { return m_handle != nullptr; }

private:
    std::FILE* requireOpen(const char* function) const;

    std::FILE* m_handle = nullptr;
    uint64_t m_size = 0;
    ZELString m_mode;
};

} // namespace ZELCore
