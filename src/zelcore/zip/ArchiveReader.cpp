#include "zelcore/zip/ArchiveReader.h"

#include "zelcore/ZELCheckedMath.h"
#include "zelcore/zip/ZipError.h"

#include <algorithm>
#include <vector>

namespace ZELCore {
namespace zip {

namespace {

// The end record sits at most a maximal comment before the end of the file.
constexpr uint64_t kEndSearchWindow = 0xFFFF + kEndRecordSize;

[[noreturn]] void badArchive(const std::string& why) { throw ZipError(ZipErrorKind::BadArchive, why); }

void readExactly(ByteSource& source, uint64_t offset, void* buffer, size_t bytes)
{
    if (bytes > 0 && source.readAt(offset, buffer, bytes) != bytes)
        badArchive("Archive is shorter than its directory says");
}

} // namespace

ArchiveReader::ArchiveReader(ByteSource& source, std::shared_ptr<NameIndex> index)
    : source_(source), index_(std::move(index))
{
    locateEndRecord();
    const NameIndex::Fingerprint mine{end_.totalEntries, end_.centralDirectoryOffset, end_.centralDirectorySize};
    if (!index_)
        index_ = std::make_shared<NameIndex>();
    if (index_->built() && index_->fingerprint() == mine)
        return;
    auto built = std::make_shared<NameIndex>(buildIndex());
    built->setFingerprint(mine);
    if (!index_->built())
        *index_ = std::move(*built); // shared with the caller for later opens
    else
        index_ = std::move(built); // the caller's index serves another archive
}

void ArchiveReader::locateEndRecord()
{
    const uint64_t fileSize = source_.size();
    if (fileSize < kEndRecordSize)
        badArchive("File too short to be a zip archive");
    const uint64_t window = std::min(fileSize, kEndSearchWindow);
    const uint64_t windowStart = fileSize - window;
    std::vector<uint8_t> tail(window);
    readExactly(source_, windowStart, tail.data(), tail.size());

    // Search backwards; a signature inside a comment or stray data fails the
    // checks and the search goes on.
    for (uint64_t i = window - kEndRecordSize + 1; i-- > 0;) {
        EndRecord record;
        if (!parseEndRecord(&tail[i], record))
            continue;
        const uint64_t position = windowStart + i;
        const uint64_t directoryEnd = uint64_t(record.centralDirectoryOffset) + record.centralDirectorySize;
        const uint64_t tail = directoryTail(position, directoryEnd);
        if (record.diskNumber != 0 || record.centralDirectoryDisk != 0)
            continue;
        if (record.entriesOnDisk != record.totalEntries)
            continue;
        // Offsets are 32-bit; a directory whose end does not fit is damaged.
        if (directoryEnd > 0xFFFFFFFFu || directoryEnd > tail)
            continue;
        // Every entry needs a fixed-size central record.
        if (uint64_t(record.totalEntries) * kCentralHeaderSize > record.centralDirectorySize)
            continue;
        end_ = record;
        before_ = tail - directoryEnd;
        centralStart_ = before_ + record.centralDirectoryOffset;
        centralEnd_ = centralStart_ + record.centralDirectorySize;
        return;
    }
    badArchive("No end of central directory record");
}

uint64_t ArchiveReader::directoryTail(uint64_t endRecordPosition, uint64_t directoryEnd) const
{
    // Tools that cannot know sizes in advance (streamed input) add a 64-bit
    // end record and its locator between the directory and the end record
    // even when every value fits 32 bits. The directory then ends where the
    // 64-bit record begins.
    constexpr uint64_t kLocatorSize = 20;
    constexpr uint64_t kRecord64Size = 56;
    if (endRecordPosition < kLocatorSize + kRecord64Size)
        return endRecordPosition;
    uint8_t bytes[kRecord64Size + kLocatorSize];
    const uint64_t start = endRecordPosition - sizeof bytes;
    if (source_.readAt(start, bytes, sizeof bytes) != sizeof bytes)
        return endRecordPosition;
    const uint8_t* locator = bytes + kRecord64Size;
    const uint64_t recordOffset = loadLE32(locator + 8) | (uint64_t(loadLE32(locator + 12)) << 32);
    const uint64_t recordSize = loadLE32(bytes + 4) | (uint64_t(loadLE32(bytes + 8)) << 32);
    if (loadLE32(locator) != 0x07064b50 || loadLE32(bytes) != 0x06064b50 || recordSize != kRecord64Size - 12 ||
        recordOffset != directoryEnd)
        return endRecordPosition;
    return start;
}

NameIndex ArchiveReader::buildIndex() const
{
    const uint64_t directorySize = centralEnd_ - centralStart_;
    std::vector<uint8_t> directory(directorySize);
    readExactly(source_, centralStart_, directory.data(), directory.size());

    std::vector<NameIndex::Entry> entries;
    entries.reserve(end_.totalEntries);
    uint64_t offset = 0;
    for (uint32_t number = 0; number < end_.totalEntries; ++number) {
        CentralHeader header;
        if (directorySize - offset < kCentralHeaderSize || !parseCentralHeader(&directory[offset], header))
            badArchive("Central directory holds fewer entries than it declares");
        if (directorySize - offset < header.recordSize())
            badArchive("Central directory record runs past the directory");
        std::string_view stored(reinterpret_cast<const char*>(&directory[offset + kCentralHeaderSize]),
                                header.nameLength);
        entries.push_back({normalizeEntryName(stored), std::string(stored), number, uint32_t(offset)});
        offset += header.recordSize();
    }
    NameIndex index;
    index.build(std::move(entries));
    return index;
}

EntryInfo ArchiveReader::entryAt(uint32_t centralOffset, uint32_t number) const
{
    const uint64_t position = centralStart_ + centralOffset;
    if (number >= end_.totalEntries || !rangeFits(position, kCentralHeaderSize, centralEnd_))
        badArchive("Central directory entry lies outside the directory");
    uint8_t fixed[kCentralHeaderSize];
    readExactly(source_, position, fixed, sizeof fixed);
    EntryInfo info;
    if (!parseCentralHeader(fixed, info.header))
        badArchive("Central directory entry has a bad signature");
    if (!rangeFits(position, info.header.recordSize(), centralEnd_))
        badArchive("Central directory record runs past the directory");
    info.number = number;
    info.centralOffset = centralOffset;
    info.storedName.resize(info.header.nameLength);
    readExactly(source_, position + kCentralHeaderSize, info.storedName.data(), info.storedName.size());
    return info;
}

std::optional<EntryInfo> ArchiveReader::firstEntry() const
{
    if (end_.totalEntries == 0)
        return std::nullopt;
    return entryAt(0, 0);
}

std::optional<EntryInfo> ArchiveReader::find(std::string_view wantedName) const
{
    if (end_.totalEntries == 0)
        return std::nullopt;
    const NameIndex::Match match = index().lookup(wantedName);
    const NameIndex::Entry* hit = match.entry;
    if (!hit)
        return std::nullopt;
    if (match.other)
        throw ZipError(ZipErrorKind::Ambiguous, "name '" + std::string(wantedName) + "' matches both '" +
                                                    hit->stored + "' and '" + match.other->stored + "'");
    EntryInfo info = entryAt(hit->centralOffset, hit->number);
    // The index was built from this directory; a record that no longer
    // carries the indexed name means the file changed underneath us.
    if (normalizeEntryName(info.storedName) != hit->name)
        return std::nullopt;
    return info;
}

} // namespace zip
} // namespace ZELCore
