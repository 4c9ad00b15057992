#pragma once
// A library input stream over a fixed block of bytes, seekable from any
// origin, as a file stream would be: fuzz inputs reach the readers through
// it without touching the disk.

#include "zelcore/ZELInputStream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zelfuzz {

class MemoryInputStream : public ZELCore::ZELInputStream {
public:
    MemoryInputStream(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    uint32_t available() override { return uint32_t(std::min<size_t>(m_size - m_pos, UINT32_MAX)); }

    uint32_t read(void* buffer, uint32_t bytes) override {
        const size_t n = std::min<size_t>(bytes, m_size - m_pos);
        if (n > 0)
            std::memcpy(buffer, m_data + m_pos, n);
        m_pos += n;
        return uint32_t(n);
    }

    // Positions outside the block are clamped to it.
    int64_t seek(int origin, int32_t offset) override {
        const int64_t before = int64_t(m_pos);
        const int64_t base = origin == ZELCore::ZELSeekSet       ? 0
                             : origin == ZELCore::ZELSeekCurrent ? before
                                                                 : int64_t(m_size);
        m_pos = size_t(std::clamp<int64_t>(base + offset, 0, int64_t(m_size)));
        return before;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

}  // namespace zelfuzz
