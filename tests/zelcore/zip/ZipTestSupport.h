#pragma once
// Shared fixtures for the archive tests: in-memory byte source and sink, and
// a builder for raw archives whose every field offset is known, so a test can
// damage exactly the byte it is about.

#include "zelcore/zip/ByteIO.h"
#include "zelcore/zip/ZipRecords.h"

#include <cstring>
#include <string>
#include <vector>

namespace ziptest {

using Bytes = std::vector<uint8_t>;

inline Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

class MemorySource : public ZELCore::zip::ByteSource {
public:
    explicit MemorySource(Bytes data) : data_(std::move(data)) {}
    uint64_t size() override { return data_.size(); }
    size_t readAt(uint64_t offset, void* buffer, size_t bytes) override
    {
        if (offset >= data_.size() || bytes == 0)
            return 0;
        size_t n = std::min<uint64_t>(bytes, data_.size() - offset);
        std::memcpy(buffer, data_.data() + offset, n);
        return n;
    }

private:
    Bytes data_;
};

class MemorySink : public ZELCore::zip::ByteSink {
public:
    explicit MemorySink(Bytes prefix = {}) : data(std::move(prefix)) {}
    uint64_t position() const override { return data.size(); }
    void append(const void* buffer, size_t bytes) override
    {
        if (bytes == 0)
            return;
        auto p = static_cast<const uint8_t*>(buffer);
        data.insert(data.end(), p, p + bytes);
    }
    void patch(uint64_t offset, const void* buffer, size_t bytes) override
    {
        std::memcpy(data.data() + offset, buffer, bytes);
    }
    Bytes data;
};

// Raw deflate of a block, for building fixtures.
Bytes deflateRaw(const Bytes& plain, int level = 6);
// Deterministic, moderately compressible test data.
Bytes sampleData(size_t bytes, uint32_t seed = 1);

struct RawEntry {
    std::string name;
    Bytes plain;
    bool deflate = true;
};

// A plain archive built field by field. Offsets are into `bytes`.
struct RawArchive {
    Bytes bytes;
    std::vector<size_t> local;   // local header of each entry
    std::vector<size_t> central; // central record of each entry
    size_t end = 0;              // end-of-central-directory record

    void put16(size_t at, uint16_t v) { ZELCore::zip::storeLE16(&bytes[at], v); }
    void put32(size_t at, uint32_t v) { ZELCore::zip::storeLE32(&bytes[at], v); }
};

// `prefix` goes in front; with `offsetsFromFileStart` the stored offsets
// count it, otherwise they count from the first local header.
RawArchive buildArchive(const std::vector<RawEntry>& entries, const Bytes& prefix = {},
                        bool offsetsFromFileStart = false);

// Field offsets inside the records, for damaging them.
namespace field {
constexpr size_t localMethod = 8, localCrc = 14, localCompressed = 18, localUncompressed = 22, localNameLength = 26;
constexpr size_t centralFlags = 8, centralMethod = 10, centralCrc = 16, centralCompressed = 20,
                 centralUncompressed = 24, centralNameLength = 28, centralExtraLength = 30, centralLocalOffset = 42;
constexpr size_t endEntriesOnDisk = 8, endTotalEntries = 10, endDirectorySize = 12, endDirectoryOffset = 16;
} // namespace field

} // namespace ziptest
