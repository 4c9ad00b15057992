#pragma once
// Opens an archive over a byte source: finds the end-of-central-directory
// record behind any leading bytes (such as the package header), checks the
// central directory against the file, builds the name index once and looks
// entries up in it.

#include "zelcore/zip/ByteIO.h"
#include "zelcore/zip/NameIndex.h"
#include "zelcore/zip/ZipRecords.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ZELCore {
namespace zip {

// One central-directory entry, read and bounds-checked.
struct EntryInfo {
    uint32_t number = 0;
    uint32_t centralOffset = 0;
    CentralHeader header;
    std::string storedName; // the bytes as stored, not normalised
};

class ArchiveReader {
public:
    // Throws ZipError (BadArchive) when no sound end record and central
    // directory are found. `index` is filled when it has not been built, and
    // may be shared with later readers of the same archive; an index built
    // for a different archive is left alone and a private one is used.
    ArchiveReader(ByteSource& source, std::shared_ptr<NameIndex> index);

    uint32_t entryCount() const { return end_.totalEntries; }
    // Bytes in front of the archive; every stored offset is shifted by it.
    uint64_t archiveOffset() const { return before_; }
    // Absolute position where the central directory starts; entry data must
    // end before it.
    uint64_t centralDirectoryStart() const { return centralStart_; }
    ByteSource& source() const { return source_; }

    std::optional<EntryInfo> firstEntry() const;
    // Looks up a wanted name: the entry stored under exactly those bytes,
    // else a looser match (see NameIndex); throws ZipError (Ambiguous) when
    // two different entries match loosely.
    std::optional<EntryInfo> find(std::string_view wantedName) const;
    // Reads the central record at `centralOffset` (relative to the central
    // directory); throws ZipError (BadArchive) if it does not fit.
    EntryInfo entryAt(uint32_t centralOffset, uint32_t number) const;

private:
    void locateEndRecord();
    uint64_t directoryTail(uint64_t endRecordPosition, uint64_t directoryEnd) const;
    NameIndex buildIndex() const;
    const NameIndex& index() const { return *index_; }

    ByteSource& source_;
    std::shared_ptr<NameIndex> index_;
    EndRecord end_;
    uint64_t before_ = 0;
    uint64_t centralStart_ = 0;
    uint64_t centralEnd_ = 0;
};

} // namespace zip
} // namespace ZELCore
