#pragma once

#include "zelcore/ZELCoreExport.h"

// A ZIP archive on disk or in any input stream: read entry by entry through
// unzipping streams, or written entry by entry through zipping streams. The
// mode decides which: -2 reads, any other value writes with that deflate
// level (0-9, or -1 for the compression library's default).

#include "zelcore/ZELCoreMemory.h"
#include "zelcore/ZELFileDescriptor.h"
#include "zelcore/ZELString.h"
#include "zelcore/zip/NameIndex.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZELCore {

class ZELInputStream;
class ZELStreamFileDescriptor;
class ZELUnzippingInputStream;
class ZELZippingOutputStream;

namespace zip {
struct ReadingHandle;
struct WritingHandle;
} // namespace zip

// The sorted entry names of an archive, built on the first open for reading.
// Copies share one index, so that later descriptors on the same archive can
// be opened with it and skip reading the whole central directory again.
class ZELCORE_EXPORT ZELZipNameIndex {
public:
    ZELZipNameIndex() : m_index(std::make_shared<zip::NameIndex>()) {}
    bool built() const { return m_index->built(); }
    size_t count() const { return m_index->size(); }
    const std::shared_ptr<zip::NameIndex>& shared() const { return m_index; }

private:
    std::shared_ptr<zip::NameIndex> m_index;
};

// One entry of the central directory as stored, for listing and testing.
struct ZELZipEntryDetails {
    uint32_t number = 0;        // position in the central directory
    uint32_t centralOffset = 0; // from the start of the central directory
    std::string name;           // the stored bytes
    uint16_t versionMadeBy = 0;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint16_t dosTime = 0;
    uint16_t dosDate = 0;
    uint32_t crc32 = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint32_t externalAttributes = 0;

    bool encrypted() const { return (flags & 1) != 0; }
    // Made on a Unix host with a file type of symbolic link.
    bool symbolicLink() const { return (versionMadeBy >> 8) == 3 && ((externalAttributes >> 16) & 0170000) == 0120000; }
};

class ZELCORE_EXPORT ZELZipFileDescriptor : public ZELFileDescriptor, public ZELCoreMemory {
public:
    static constexpr int32_t kReadMode = -2;

    enum FirstEntryEncryption { FirstEntryEncrypted = 0, FirstEntryPlain = 1, FirstEntryUnknown = 2 };

    ZELZipFileDescriptor(const ZELFile& file, int32_t mode);
    // Reads the archive from `source` (not owned) instead of a file.
    explicit ZELZipFileDescriptor(ZELInputStream* source);
    ~ZELZipFileDescriptor() override;

    // openIndexed with the descriptor's own name index.
    void open() override;
    // Closes the reading handle, or finishes and closes the written archive.
    void close() override;
    // Raises ZELNotImplementedException.
    uint64_t size() override;
    // Raw access to the bytes of the archive file in reading mode (such as
    // the package header). seek answers the bytes the open entry delivered
    // so far, or -102 when no entry is open.
    uint32_t read(void* buffer, uint32_t bytes) override;
    int64_t seek(int origin, int32_t offset) override;
    // Opens for reading or writing according to the mode; reading fills
    // `index` when it is empty and uses it otherwise.
    virtual void openIndexed(ZELZipNameIndex& index);

    // Whether an entry of that name exists.
    bool locate(const ZELString& name);
    // A new stream on the entry, owned by the caller.
    ZELUnzippingInputStream* unzip(const ZELString& name, const ZELString& password);
    // Every entry in central-directory order (reading mode); raises
    // ZELInvalidTypeException "Bad zip file: ..." for a damaged directory.
    std::vector<ZELZipEntryDetails> entries();
    // A new stream on one listed entry, even one whose name another entry
    // shares; owned by the caller.
    ZELUnzippingInputStream* unzip(const ZELZipEntryDetails& entry, const ZELString& password);
    // A new stream on a new entry, owned by the caller; starting it finishes
    // the entry written before.
    ZELZippingOutputStream* zip(const ZELString& name, const ZELString& password);

    int32_t mode() const { return m_mode; }
    // Writing then creates the file and fails when one exists already, so
    // that nothing planted under the name is opened.
    void setExclusiveCreation(bool exclusive) { m_exclusive = exclusive; }
    FirstEntryEncryption firstEntryEncryption() const { return m_firstEntryEncryption; }
    ZELZipNameIndex& nameIndex() { return m_index; }

protected:
    bool _hasWritingHandle() const { return m_writing != nullptr; }
    // Creates the file and the writing handle; `beforeArchive` may write
    // bytes in front of the archive. Any failure raises ZELIOException with
    // `failureMessage` from `function`.
    void _openWriting(const char* function, const char16_t* failureMessage,
                      const std::function<void(ZELStreamFileDescriptor&)>& beforeArchive);

private:
    void openReading(ZELZipNameIndex& index);

    int32_t m_mode;
    bool m_exclusive = false;
    FirstEntryEncryption m_firstEntryEncryption = FirstEntryUnknown;
    std::shared_ptr<zip::WritingHandle> m_writing;
    std::shared_ptr<zip::ReadingHandle> m_reading;
    ZELInputStream* m_source = nullptr;
    ZELZipNameIndex m_index;
};

} // namespace ZELCore
