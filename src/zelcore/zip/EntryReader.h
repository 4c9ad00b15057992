#pragma once
// Reads one entry's bytes: checks its local header against the central one,
// decrypts and inflates through a 16 KiB buffer that is refilled with an
// explicit positioned read, stops at the declared size and verifies the
// CRC-32 on the read that reaches the end.

#include "zelcore/zip/ArchiveReader.h"
#include "zelcore/zip/TraditionalCipher.h"
#include "zelcore/zip/ZipError.h"
#include "zelcore/zip/ZlibCodec.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZELCore {
namespace zip {

class EntryReader {
public:
    static constexpr size_t kBufferSize = 16384;

    // Throws ZipError (BadEntry) when the entry's headers or bounds cannot be
    // trusted. An empty password is the empty key.
    EntryReader(const ArchiveReader& archive, const EntryInfo& entry, const std::string& password);

    // Reads up to `bytes`; answers 0 once the entry is complete. A wrong
    // password throws on the first read; damage throws on the read that
    // finds it, and every later read throws the same error.
    size_t read(uint8_t* out, size_t bytes);

    uint64_t uncompressedSize() const { return entry_.header.fields.uncompressedSize; }
    uint64_t delivered() const { return delivered_; }
    const std::string& name() const { return entry_.storedName; }

private:
    bool localSizesAgree(uint64_t localPosition, const LocalHeader& local, const EntryFields& central);
    size_t readSome(uint8_t* out, size_t bytes);
    void refill();
    void drainPastDeclaredEnd();
    void verifyChecksum();
    [[noreturn]] void fail(ZipErrorKind kind, const std::string& fact);

    ByteSource& source_;
    EntryInfo entry_;
    bool encrypted_ = false;
    bool deflated_ = false;
    bool passwordRejected_ = false;
    std::optional<TraditionalCipher> cipher_;
    std::unique_ptr<Inflater> inflater_;
    bool streamEnded_ = false;
    std::vector<uint8_t> buffer_;
    size_t bufferPos_ = 0;
    size_t bufferEnd_ = 0;
    uint64_t nextCompressed_ = 0; // absolute position of the next unread byte
    uint64_t compressedLeft_ = 0;
    uint64_t uncompressedLeft_ = 0;
    uint64_t delivered_ = 0;
    uint32_t crc_ = 0;
    bool complete_ = false;
    std::optional<ZipError> failure_;
};

} // namespace zip
} // namespace ZELCore
