#pragma once
// The fixed records of the archive format (32-bit fields, no ZIP64):
// little-endian field access, and parsing and building of the local header,
// the central header and the end-of-central-directory record.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ZELCore {
namespace zip {

constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kEndRecordSignature = 0x06054b50;
constexpr uint32_t kDataDescriptorSignature = 0x08074b50;

constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kEndRecordSize = 22;
constexpr size_t kEncryptionHeaderSize = 12;

constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagDataDescriptor = 0x0008;

constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;

inline uint16_t loadLE16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t loadLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void storeLE16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void storeLE32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
void appendLE16(std::vector<uint8_t>& out, uint16_t v);
void appendLE32(std::vector<uint8_t>& out, uint32_t v);

struct EndRecord {
    uint16_t diskNumber = 0;
    uint16_t centralDirectoryDisk = 0;
    uint16_t entriesOnDisk = 0;
    uint16_t totalEntries = 0;
    uint32_t centralDirectorySize = 0;
    uint32_t centralDirectoryOffset = 0;
    uint16_t commentLength = 0;
};

// Fields shared by the local and the central header, in the same order.
struct EntryFields {
    uint16_t versionNeeded = 20;
    uint16_t flags = 0;
    uint16_t method = kMethodDeflated;
    uint16_t dosTime = 0;
    uint16_t dosDate = 0;
    uint32_t crc32 = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
};

struct LocalHeader {
    EntryFields fields;
    uint16_t nameLength = 0;
    uint16_t extraLength = 0;
};

struct CentralHeader {
    uint16_t versionMadeBy = 20;
    EntryFields fields;
    uint16_t nameLength = 0;
    uint16_t extraLength = 0;
    uint16_t commentLength = 0;
    uint16_t diskStart = 0;
    uint16_t internalAttributes = 0;
    uint32_t externalAttributes = 0;
    uint32_t localHeaderOffset = 0;

    size_t recordSize() const { return kCentralHeaderSize + nameLength + extraLength + commentLength; }
};

// Parsers take exactly the fixed part of a record and answer false when the
// signature is wrong.
bool parseEndRecord(const uint8_t* p, EndRecord& out);
bool parseLocalHeader(const uint8_t* p, LocalHeader& out);
bool parseCentralHeader(const uint8_t* p, CentralHeader& out);

void appendLocalHeader(std::vector<uint8_t>& out, const EntryFields& fields, const std::string& name);
void appendCentralHeader(std::vector<uint8_t>& out, const CentralHeader& header, const std::string& name);
void appendEndRecord(std::vector<uint8_t>& out, const EndRecord& record);

// Offset of the CRC-32 field inside a local header; the two sizes follow it.
constexpr size_t kLocalCrcOffset = 14;

} // namespace zip
} // namespace ZELCore
