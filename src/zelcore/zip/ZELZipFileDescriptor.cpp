/*
 * Opens a ZIP archive for reading or writing, as the mode says, and hands out streams on its
 * entries. Opening assembles a reading or writing handle locally and stores it in the descriptor
 * once every step has succeeded, so a failed open leaves the descriptor closed and it can be tried
 * again. Readers share the handle's current entry, which find, locate and unzip move. The
 * descriptor must be open before entries are listed, located, read or written, and close ends the
 * streams' access by giving up the handle.
 */
#include "zelcore/zip/ZELZipFileDescriptor.h"

#include "zelcore/ZELException.h"
#include "zelcore/ZELFileInputStream.h"
#include "zelcore/zip/ZELUnzippingInputStream.h"
#include "zelcore/zip/ZELZippingOutputStream.h"
#include "zelcore/zip/ZipErrorMapping.h"
#include "zelcore/zip/ZipHandles.h"
#include "zelplatform/files.h"

#include <memory>
#include <new>

namespace ZELCore {

namespace {

constexpr int64_t kNoEntryOpen = -102;

// Turns a missing handle into an exception that names the calling method. The reference is valid
// for as long as the descriptor keeps its handle.
zip::ReadingHandle& requireReading(const std::shared_ptr<zip::ReadingHandle>& handle, const char* function)
{
    if (!handle)
        throw ZELIOException(u"No archive open for unzipping", function, ZEL_WFILE, __LINE__);
    return *handle;
}

} // namespace

// Moves the current entry only on a match; a miss or an exception leaves it where it was. An
// ambiguous name is reported as the caller's bad argument, other archive errors as a bad zip file.
bool zip::ReadingHandle::find(const ZELString& name, const char* function)
{
    try {
        std::optional<EntryInfo> found = archive->find(name.toUTF8());
        if (!found)
            return false;
        current = std::move(found);
        return true;
    } catch (const ZipError& e) {
        if (e.kind() == ZipErrorKind::Ambiguous)
            throw ZELInvalidArgumentException(ZELString(e.what()), function, ZEL_WFILE, __LINE__);
        throw ZELInvalidTypeException(ZELString(zip::badZipFileMessage(e).c_str()), function, ZEL_WFILE,
                                      __LINE__);
    }
}

ZELZipFileDescriptor::ZELZipFileDescriptor(const ZELFile& file, int32_t mode) : ZELFileDescriptor(file), m_mode(mode) {}

// The mode is fixed to reading, so openIndexed takes the reading branch and the empty file name is
// not used to open anything. The handle keeps the plain pointer, so the source must live as long
// as the archive is open.
ZELZipFileDescriptor::ZELZipFileDescriptor(ZELInputStream* source)
    : ZELFileDescriptor(ZELFile()), m_mode(kReadMode), m_source(source)
{
}

ZELZipFileDescriptor::~ZELZipFileDescriptor()
{
    try {
        // Inside a destructor the virtual call resolves to this class's close, even when a derived
        // descriptor is being destroyed.
        close();
    } catch (const ZELException&) {
        // A destructor cannot report; callers who care call close() first.
    }
}

void ZELZipFileDescriptor::open() { openIndexed(m_index); }

void ZELZipFileDescriptor::openIndexed(ZELZipNameIndex& index)
{
    if (m_mode == kReadMode) {
        openReading(index);
        return;
    }
    // Checked before anything touches the file, because opening it again with mode "wb" would
    // truncate the archive being written.
    if (m_writing)
        ZEL_THROW(ZELIOException, u"Zip archive already open for zipping", "ZELCore::ZELZipFileDescriptor::openIndexed");
    _openWriting("ZELCore::ZELZipFileDescriptor::openIndexed", u"Failed to open zip archive for zipping",
                 [](ZELStreamFileDescriptor&) {});
}

void ZELZipFileDescriptor::openReading(ZELZipNameIndex& index)
{
    static const char* const kFunction = "ZELCore::ZELZipFileDescriptor::openIndexed";
    if (m_reading)
        ZEL_THROW(ZELIOException, u"Zip archive already open for unzipping", kFunction);
    auto handle = std::make_shared<zip::ReadingHandle>();
    if (m_source) {
        // A borrowed stream leaves ownedStream empty, so dropping the handle does not delete the
        // caller's object.
        handle->stream = m_source;
    } else {
        auto* file = new (std::nothrow) ZELStreamFileDescriptor(m_file, ZELString(u"rb"));
        if (!file)
            ZEL_THROW(ZELMemoryException, u"Failed to allocate file descriptor", kFunction);
        auto* stream = new (std::nothrow) ZELFileInputStream();
        if (!stream) {
            delete file;
            ZEL_THROW(ZELMemoryException, u"Failed to allocate file stream", kFunction);
        }
        // From here the handle frees the stream on failure. The file descriptor has no such owner
        // until it is attached below, so the failure paths before that delete it by hand.
        handle->ownedStream.reset(stream);
        try {
            file->open();
        } catch (const ZELException&) {
            delete file;
            const std::string why = zelplatform::whyUnreadable(m_file.name().toUTF8());
            ZELString message(u"Failed to open zip archive for unzipping");
            if (!why.empty()) {
                message += u": ";
                message += why.c_str();
            }
            throw ZELIOException(message, kFunction, ZEL_WFILE, __LINE__);
        }
        stream->attach(file, true);
        handle->stream = stream;
    }
    try {
        // The order matters: the source measures the stream, the archive reads through the source,
        // and the first entry comes from the archive. It becomes the current entry until a lookup
        // picks another.
        handle->source = std::make_unique<zip::StreamSource>(*handle->stream);
        handle->archive = std::make_unique<zip::ArchiveReader>(*handle->source, index.shared());
        handle->current = handle->archive->firstEntry();
    } catch (const zip::ZipError& e) {
        // A file that is not a usable archive gets its own exception type, so callers can tell it
        // from an I/O failure. The function name reported depends on whether a stream or a file
        // was opened.
        if (e.kind() == zip::ZipErrorKind::BadArchive)
            throw ZELInvalidTypeException(ZELString(zip::badZipFileMessage(e).c_str()),
                                          m_source ? "unzLocal_OpenStream" : "unzLocal_OpenFile", ZEL_WFILE, __LINE__);
        ZELString message(u"Failed to open zip archive for unzipping: ");
        message += e.what();
        throw ZELIOException(message, kFunction, ZEL_WFILE, __LINE__);
    } catch (const ZELException&) {
        ZEL_THROW(ZELIOException, u"Failed to open zip archive for unzipping", kFunction);
    }
    m_reading = std::move(handle);
}

// Creates the file, lets the callback write its prefix, then builds the sink and the writer on
// top. Read or write errors and standard exceptions on the way are turned into ZELIOException with
// the given message.
void ZELZipFileDescriptor::_openWriting(const char* function, const char16_t* failureMessage,
                                        const std::function<void(ZELStreamFileDescriptor&)>& beforeArchive)
{
    auto handle = std::make_shared<zip::WritingHandle>();
    try {
        handle->file = std::make_unique<ZELStreamFileDescriptor>(m_file, ZELString(m_exclusive ? u"wbx" : u"wb"));
        handle->file->open();
        beforeArchive(*handle->file);
        // A relative seek by 0 asks where the prefix ended. After a 12-byte header the sink starts
        // at position 12, so archive offsets count from the start of the file.
        const int64_t position = handle->file->seek(ZELSeekCurrent, 0);
        handle->sink = std::make_unique<zip::DescriptorSink>(*handle->file, uint64_t(position));
        handle->writer = std::make_unique<zip::ArchiveWriter>(*handle->sink);
    } catch (const ZELException&) {
        ZELString message(failureMessage);
        // The pointer is still null if the failure came before the file descriptor existed; then
        // no reason is looked up.
        const std::string why = handle->file ? zelplatform::whyUncreatable(m_file.name().toUTF8()) : std::string();
        if (!why.empty()) {
            message += u": ";
            message += why.c_str();
        }
        throw ZELIOException(message, function, ZEL_WFILE, __LINE__);
    } catch (const std::exception&) {
        throw ZELIOException(failureMessage, function, ZEL_WFILE, __LINE__);
    }
    m_writing = std::move(handle);
}

void ZELZipFileDescriptor::close()
{
    if (m_reading) {
        // Streams hold the handle weakly, so their next read fails to lock it and raises.
        m_reading.reset();
        return;
    }
    if (!m_writing)
        return;
    // Emptying the member first makes this a single attempt: if finishing throws, a later close,
    // such as the destructor's, returns at once.
    std::shared_ptr<zip::WritingHandle> handle = std::move(m_writing);
    try {
        // The writer goes first because it still needs the open file beneath its sink.
        handle->writer->close();
    } catch (const zip::ZipError& e) {
        zip::raiseIOException(e.what(), "ZELCore::ZELZipFileDescriptor::close");
    }
    handle->file->close();
}

uint64_t ZELZipFileDescriptor::size()
{
    ZEL_THROW(ZELNotImplementedException, u"Not implemented yet", "ZELCore::ZELZipFileDescriptor::size");
}

uint32_t ZELZipFileDescriptor::read(void* buffer, uint32_t bytes)
{
    // Reads from wherever the shared stream stands. Entry reads move the same stream, so seek
    // first to get bytes from a known place.
    return requireReading(m_reading, "ZELCore::ZELZipFileDescriptor::read").stream->read(buffer, bytes);
}

int64_t ZELZipFileDescriptor::seek(int origin, int32_t offset)
{
    zip::ReadingHandle& handle = requireReading(m_reading, "ZELCore::ZELZipFileDescriptor::seek");
    handle.stream->seek(origin, offset);
    // The new stream position is not returned: with an open entry that has delivered 100 bytes the
    // answer is 100, wherever the seek went.
    return handle.entry ? int64_t(handle.entry->delivered()) : kNoEntryOpen;
}

bool ZELZipFileDescriptor::locate(const ZELString& name)
{
    static const char* const kFunction = "ZELCore::ZELZipFileDescriptor::locate";
    zip::ReadingHandle& handle = requireReading(m_reading, kFunction);
    // A miss returns with the current entry and the recorded encryption state unchanged.
    if (!handle.find(name, kFunction))
        return false;
    try {
        // The lookup moved the current entry to the match; this sets it back to the first one,
        // whose encryption flag is recorded below, not that of the located entry.
        handle.current = handle.archive->firstEntry();
    } catch (const zip::ZipError& e) {
        throw ZELInvalidTypeException(ZELString(zip::badZipFileMessage(e).c_str()), kFunction, ZEL_WFILE, __LINE__);
    }
    const bool encrypted = (handle.current->header.fields.flags & zip::kFlagEncrypted) != 0;
    m_firstEntryEncryption = encrypted ? FirstEntryEncrypted : FirstEntryPlain;
    return true;
}

ZELUnzippingInputStream* ZELZipFileDescriptor::unzip(const ZELString& name, const ZELString& password)
{
    static const char* const kFunction = "ZELCore::ZELZipFileDescriptor::unzip";
    requireReading(m_reading, kFunction);
    // The stream keeps a weak pointer, so it does not prolong the life of the archive.
    auto* stream = new (std::nothrow) ZELUnzippingInputStream(m_reading);
    if (!stream)
        ZEL_THROW(ZELMemoryException, u"Failed to allocate unzipping reader stream", kFunction);
    std::unique_ptr<ZELUnzippingInputStream> owned(stream);  // freed if open throws
    owned->open(name, password);
    return owned.release();
}

std::vector<ZELZipEntryDetails> ZELZipFileDescriptor::entries()
{
    static const char* const kFunction = "ZELCore::ZELZipFileDescriptor::entries";
    zip::ReadingHandle& handle = requireReading(m_reading, kFunction);
    std::vector<ZELZipEntryDetails> list;
    try {
        uint64_t offset = 0;
        for (uint32_t number = 0; number < handle.archive->entryCount(); ++number) {
            // The sum is kept in 64 bits and tested before narrowing; otherwise 4294967296 would
            // become offset 0 and the first record would be read again.
            if (offset > UINT32_MAX)
                throw zip::ZipError(zip::ZipErrorKind::BadArchive, "central directory is too large");
            const zip::EntryInfo info = handle.archive->entryAt(uint32_t(offset), number);
            ZELZipEntryDetails details;
            details.number = number;
            details.centralOffset = uint32_t(offset);
            details.name = info.storedName;
            details.versionMadeBy = info.header.versionMadeBy;
            details.flags = info.header.fields.flags;
            details.method = info.header.fields.method;
            details.dosTime = info.header.fields.dosTime;
            details.dosDate = info.header.fields.dosDate;
            details.crc32 = info.header.fields.crc32;
            details.compressedSize = info.header.fields.compressedSize;
            details.uncompressedSize = info.header.fields.uncompressedSize;
            details.externalAttributes = info.header.externalAttributes;
            list.push_back(std::move(details));
            // Records vary in length, so each offset follows from the records before it: sizes 60
            // and 75 give offsets 0, 60 and 135.
            offset += info.header.recordSize();
        }
    } catch (const zip::ZipError& e) {
        // One damaged record raises for the whole call; no partial list is returned.
        throw ZELInvalidTypeException(ZELString(zip::badZipFileMessage(e).c_str()), kFunction, ZEL_WFILE, __LINE__);
    }
    return list;
}

ZELUnzippingInputStream* ZELZipFileDescriptor::unzip(const ZELZipEntryDetails& entry, const ZELString& password)
{
    static const char* const kFunction = "ZELCore::ZELZipFileDescriptor::unzip";
    zip::ReadingHandle& handle = requireReading(m_reading, kFunction);
    try {
        // Goes by position and skips the name lookup, which is what makes entries with equal names
        // reachable. Offset and number belong together and must come from a listing of this same
        // archive.
        handle.current = handle.archive->entryAt(entry.centralOffset, entry.number);
    } catch (const zip::ZipError& e) {
        throw ZELInvalidTypeException(ZELString(zip::badZipFileMessage(e).c_str()), kFunction, ZEL_WFILE, __LINE__);
    }
    auto* stream = new (std::nothrow) ZELUnzippingInputStream(m_reading);
    if (!stream)
        ZEL_THROW(ZELMemoryException, u"Failed to allocate unzipping reader stream", kFunction);
    std::unique_ptr<ZELUnzippingInputStream> owned(stream);
    // Picks up the current entry set above through the shared handle.
    owned->openCurrent(password);
    return owned.release();
}

ZELZippingOutputStream* ZELZipFileDescriptor::zip(const ZELString& name, const ZELString& password)
{
    static const char* const kFunction = "ZELCore::ZELZipFileDescriptor::zip";
    if (!m_writing)
        ZEL_THROW(ZELIOException, u"No archive open for zipping", kFunction);
    // The mode doubles as the deflate level here.
    auto* stream = new (std::nothrow) ZELZippingOutputStream(m_writing, m_mode);
    if (!stream)
        ZEL_THROW(ZELMemoryException, u"Failed to allocate zipping writer stream", kFunction);
    std::unique_ptr<ZELZippingOutputStream> owned(stream);  // freed if open throws
    owned->open(name, password);
    return owned.release();
}

} // namespace ZELCore
