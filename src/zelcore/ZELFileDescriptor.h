#pragma once

#include "zelcore/ZELCoreExport.h"

#include <cstdint>

#include "zelcore/ZELFile.h"

namespace ZELCore {

// Access to the bytes of a file. Opening, closing and the size are up to
// each kind of descriptor; the other operations raise "not implemented"
// unless a descriptor offers them.
class ZELCORE_EXPORT ZELFileDescriptor {
public:
    explicit ZELFileDescriptor(const ZELFile& file) : m_file(file) {}
    ZELFileDescriptor(const ZELFileDescriptor&) = delete;
    ZELFileDescriptor& operator=(const ZELFileDescriptor&) = delete;
    virtual ~ZELFileDescriptor() = default;

    virtual void open() = 0;
    virtual void close() = 0;
    virtual uint64_t size() = 0;
    virtual uint32_t read(void* buffer, uint32_t bytes);
    // Moves and answers the position before the move.
    virtual int64_t seek(int origin, int32_t offset);
    virtual uint32_t write(const void* buffer, uint32_t bytes);
    virtual void flush();

    const ZELFile& file() const { return m_file; }

protected:
    ZELFile m_file;
};

} // namespace ZELCore
