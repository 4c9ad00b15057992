#pragma once
// Writes an archive entry by entry to a byte sink: local header, deflated
// (and optionally encrypted) data, the checksum and sizes patched into the
// local header, and at the end the central directory and end record. Only
// one entry is open at a time; starting another finishes the open one.

#include "zelcore/zip/ByteIO.h"
#include "zelcore/zip/TraditionalCipher.h"
#include "zelcore/zip/ZipRecords.h"
#include "zelcore/zip/ZlibCodec.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZELCore {
namespace zip {

// What the 32-bit format can hold. 0xFFFFFFFF is kept free because readers
// take it as the marker of 64-bit extensions. Tests lower the limits.
struct WriterLimits {
    uint64_t maxEntryBytes = 0xFFFFFFFEu;   // compressed and uncompressed
    uint64_t maxArchiveBytes = 0xFFFFFFFEu; // every offset, and the end of the directory
    uint32_t maxEntries = 0xFFFF;
};

constexpr size_t kMaxWrittenNameBytes = 4095;

struct NewEntry {
    std::string name;     // UTF-8; an empty name is stored as "-"
    int level = -1;       // deflate level 0-9, or -1 for the library default
    std::string password; // empty: not encrypted
    uint16_t dosTime = 0;
    uint16_t dosDate = 0;
    // Ten random bytes that open the encryption header; from a
    // cryptographic source, as they are what keeps the header unpredictable.
    std::array<uint8_t, 10> randomBytes{};
};

class ArchiveWriter {
public:
    static constexpr size_t kBufferSize = 16384;

    explicit ArchiveWriter(ByteSink& sink, WriterLimits limits = {});
    ~ArchiveWriter();
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    // Failures throw ZipError: FormatLimit when the archive cannot hold the
    // entry, Io or Internal otherwise. After a failure inside an entry or
    // while closing, the archive is incomplete and every later call throws.
    void startEntry(const NewEntry& entry);
    void write(const uint8_t* data, size_t bytes);
    void finishEntry();
    // Finishes the open entry and writes the central directory and the end
    // record. Nothing can be written afterwards.
    void close();

    bool entryOpen() const { return current_ != nullptr; }
    bool closed() const { return closed_; }
    uint32_t entryCount() const { return entries_; }

private:
    struct OpenEntry;

    void requireUsable() const;
    void emit(uint8_t* data, size_t bytes);
    void drainDeflater(const uint8_t* data, size_t bytes, bool finish);

    ByteSink& sink_;
    WriterLimits limits_;
    std::vector<uint8_t> centralDirectory_;
    uint32_t entries_ = 0;
    std::unique_ptr<OpenEntry> current_;
    bool failed_ = false;
    bool closed_ = false;
};

// General-purpose flags the writer sets for a deflate level (the level hint
// bits) and for encryption (encrypted, sizes in a data descriptor).
uint16_t entryFlagsFor(int level, bool encrypted);

} // namespace zip
} // namespace ZELCore
