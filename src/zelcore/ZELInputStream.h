#pragma once

#include "zelcore/ZELCoreExport.h"

#include <cstdint>

namespace ZELCore {

// Origins of seek, as for the C library's fseek.
enum ZELSeekOrigin : int { ZELSeekSet = 0, ZELSeekCurrent = 1, ZELSeekEnd = 2 };

// A source of bytes.
class ZELCORE_EXPORT ZELInputStream {
public:
    virtual ~ZELInputStream() = default;
    // Bytes still to read.
    virtual uint32_t available() = 0;
    // Answers the bytes actually read; 0 at the end.
    virtual uint32_t read(void* buffer, uint32_t bytes) = 0;
    // Moves and answers the position before the move.
    virtual int64_t seek(int origin, int32_t offset) = 0;
};

} // namespace ZELCore
