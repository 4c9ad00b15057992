#pragma once
// The two byte seams of the archive layer. A source reads at absolute
// positions, so several readers can share one file and every refill starts
// with an explicit seek; a sink appends and can patch bytes it wrote before
// (the local header's checksum and sizes, once an entry is finished).

#include <cstddef>
#include <cstdint>

namespace ZELCore {
namespace zip {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Total number of bytes in the source.
    virtual uint64_t size() = 0;
    // Reads up to `bytes` at `offset`; answers the count read, short only at
    // the end. Failures throw ZipError (kind Io) or the owner's exception.
    virtual size_t readAt(uint64_t offset, void* buffer, size_t bytes) = 0;
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Position of the next appended byte, counted from the start of the file.
    virtual uint64_t position() const = 0;
    // Appends all `bytes` or throws.
    virtual void append(const void* buffer, size_t bytes) = 0;
    // Overwrites bytes already written at `offset`; the append position stays.
    virtual void patch(uint64_t offset, const void* buffer, size_t bytes) = 0;
};

} // namespace zip
} // namespace ZELCore
