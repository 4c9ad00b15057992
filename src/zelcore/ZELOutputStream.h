#pragma once

#include "zelcore/ZELCoreExport.h"

#include <cstdint>

namespace ZELCore {

// A sink of bytes.
class ZELCORE_EXPORT ZELOutputStream {
public:
    virtual ~ZELOutputStream() = default;
    virtual void flush() = 0;
    // Answers the bytes accepted.
    virtual uint32_t write(const void* buffer, uint32_t bytes) = 0;
};

} // namespace ZELCore
