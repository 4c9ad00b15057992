/*
 * Converts the archive's fixed records between little-endian bytes and structs. Local and central
 * headers share one block of fields, so a single pair of helpers parses and appends it for both.
 * The parsers check the signature before they touch the output and read only the fixed part of a
 * record. The builders append to the caller's vector, which makes the order of the calls the byte
 * order in the archive.
 */
#include "zelcore/zip/ZipRecords.h"

namespace ZELCore {
namespace zip {

void appendLE16(std::vector<uint8_t>& out, uint16_t v)
{
    // Low byte first: 0x1234 is appended as 34 12.
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void appendLE32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

namespace {

// p points at versionNeeded, not at the record's start. The block spans 22 bytes, the last field
// being four bytes at offset 18.
void parseFields(const uint8_t* p, EntryFields& f)
{
    f.versionNeeded = loadLE16(p);
    f.flags = loadLE16(p + 2);
    f.method = loadLE16(p + 4);
    f.dosTime = loadLE16(p + 6);
    f.dosDate = loadLE16(p + 8);
    f.crc32 = loadLE32(p + 10);
    f.compressedSize = loadLE32(p + 14);
    f.uncompressedSize = loadLE32(p + 18);
}

// Order and widths must match parseFields, or headers written here would not read back.
void appendFields(std::vector<uint8_t>& out, const EntryFields& f)
{
    appendLE16(out, f.versionNeeded);
    appendLE16(out, f.flags);
    appendLE16(out, f.method);
    appendLE16(out, f.dosTime);
    appendLE16(out, f.dosDate);
    appendLE32(out, f.crc32);
    appendLE32(out, f.compressedSize);
    appendLE32(out, f.uncompressedSize);
}

} // namespace

bool parseEndRecord(const uint8_t* p, EndRecord& out)
{
    // On a wrong signature out stays unchanged. p must have 22 readable bytes, since the last
    // field takes two at offset 20.
    if (loadLE32(p) != kEndRecordSignature)
        return false;
    out.diskNumber = loadLE16(p + 4);
    out.centralDirectoryDisk = loadLE16(p + 6);
    out.entriesOnDisk = loadLE16(p + 8);
    out.totalEntries = loadLE16(p + 10);
    out.centralDirectorySize = loadLE32(p + 12);
    out.centralDirectoryOffset = loadLE32(p + 16);
    out.commentLength = loadLE16(p + 20);
    return true;
}

bool parseLocalHeader(const uint8_t* p, LocalHeader& out)
{
    if (loadLE32(p) != kLocalHeaderSignature)
        return false;
    parseFields(p + 4, out.fields);
    // 4 signature bytes plus the 22 shared ones put the name length at 26.
    out.nameLength = loadLE16(p + 26);
    out.extraLength = loadLE16(p + 28);
    return true;
}

bool parseCentralHeader(const uint8_t* p, CentralHeader& out)
{
    if (loadLE32(p) != kCentralHeaderSignature)
        return false;
    out.versionMadeBy = loadLE16(p + 4);
    // The shared block starts at 6 here, as versionMadeBy comes before it; it ends at 28, where
    // the lengths follow.
    parseFields(p + 6, out.fields);
    out.nameLength = loadLE16(p + 28);
    out.extraLength = loadLE16(p + 30);
    out.commentLength = loadLE16(p + 32);
    out.diskStart = loadLE16(p + 34);
    out.internalAttributes = loadLE16(p + 36);
    out.externalAttributes = loadLE32(p + 38);
    out.localHeaderOffset = loadLE32(p + 42);
    return true;
}

void appendLocalHeader(std::vector<uint8_t>& out, const EntryFields& fields, const std::string& name)
{
    appendLE32(out, kLocalHeaderSignature);
    appendFields(out, fields);
    appendLE16(out, uint16_t(name.size()));
    // The extra field length is zero, so the entry's data can follow the name directly.
    appendLE16(out, 0);
    out.insert(out.end(), name.begin(), name.end());
}

void appendCentralHeader(std::vector<uint8_t>& out, const CentralHeader& h, const std::string& name)
{
    appendLE32(out, kCentralHeaderSignature);
    appendLE16(out, h.versionMadeBy);
    appendFields(out, h.fields);
    // The three lengths come from name and constant zeros; those stored in h are ignored.
    appendLE16(out, uint16_t(name.size()));
    appendLE16(out, 0);
    appendLE16(out, 0);
    appendLE16(out, h.diskStart);
    appendLE16(out, h.internalAttributes);
    appendLE32(out, h.externalAttributes);
    appendLE32(out, h.localHeaderOffset);
    out.insert(out.end(), name.begin(), name.end());
}

void appendEndRecord(std::vector<uint8_t>& out, const EndRecord& r)
{
    appendLE32(out, kEndRecordSignature);
    appendLE16(out, r.diskNumber);
    appendLE16(out, r.centralDirectoryDisk);
    appendLE16(out, r.entriesOnDisk);
    appendLE16(out, r.totalEntries);
    appendLE32(out, r.centralDirectorySize);
    appendLE32(out, r.centralDirectoryOffset);
    appendLE16(out, r.commentLength);
}

} // namespace zip
} // namespace ZELCore
