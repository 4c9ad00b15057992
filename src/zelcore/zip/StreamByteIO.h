#pragma once
// Adapters between the archive layer's byte seams and the library's streams
// and file descriptors, whose seeks take 32-bit offsets: positions beyond
// 2 GiB are reached in several relative steps.

#include "zelcore/zip/ByteIO.h"

namespace ZELCore {

class ZELInputStream;
class ZELFileDescriptor;

namespace zip {

class StreamSource : public ByteSource {
public:
    // Measures the stream by seeking to its end.
    explicit StreamSource(ZELInputStream& stream);
    uint64_t size() override { return size_; }
    size_t readAt(uint64_t offset, void* buffer, size_t bytes) override;

private:
    ZELInputStream& stream_;
    uint64_t size_ = 0;
};

class DescriptorSink : public ByteSink {
public:
    // `position` is where the descriptor stands now (after any header).
    DescriptorSink(ZELFileDescriptor& file, uint64_t position) : file_(file), position_(position) {}
    uint64_t position() const override { return position_; }
    void append(const void* buffer, size_t bytes) override;
    void patch(uint64_t offset, const void* buffer, size_t bytes) override;

private:
    void writeAll(const void* buffer, size_t bytes);

    ZELFileDescriptor& file_;
    uint64_t position_;
};

} // namespace zip
} // namespace ZELCore
