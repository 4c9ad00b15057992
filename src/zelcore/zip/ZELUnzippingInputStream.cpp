/*
 * Delivers one archive entry through a reading handle that belongs to the descriptor and is held
 * here as a weak pointer. The handle carries the open entry and a mark naming the stream that owns
 * it; openCurrent sets both, and read and closeEntry check the mark first. A second stream opened
 * on the same handle therefore takes the entry over, and the first raises at its next read. The
 * handle's current entry must be chosen before openCurrent runs, by open or by the descriptor.
 */
#include "zelcore/zip/ZELUnzippingInputStream.h"

#include "zelcore/ZELException.h"
#include "zelcore/zip/ZELZipFileDescriptor.h"
#include "zelcore/zip/ZipErrorMapping.h"
#include "zelcore/zip/ZipHandles.h"

namespace ZELCore {

ZELUnzippingInputStream::ZELUnzippingInputStream(std::weak_ptr<zip::ReadingHandle> readingHandle)
    : m_handle(std::move(readingHandle))
{
}

ZELUnzippingInputStream::~ZELUnzippingInputStream()
{
    closeEntry();
    if (m_ownsDescriptor)
        delete m_descriptor;
}

void ZELUnzippingInputStream::closeEntry()
{
    if (auto handle = m_handle.lock()) {
        // Another stream may have taken the handle over; closing without this test would cut off
        // its entry.
        if (handle->entryOwner == this)
            handle->closeEntry();
    }
    m_open = false;
    m_available = 0;
}

void ZELUnzippingInputStream::open(const ZELString& name, const ZELString& password)
{
    static const char* const kFunction = "ZELCore::ZELUnzippingInputStream::open";
    std::shared_ptr<zip::ReadingHandle> handle = m_handle.lock();
    if (!handle)
        ZEL_THROW(ZELIOException, u"No archive open for unzipping", kFunction);
    // Closed before the lookup, so a name that is not found leaves this stream closed with 0 bytes
    // available.
    closeEntry();
    if (!handle->find(name, kFunction))
        ZEL_THROW(ZELIOException, u"File not found in archive", kFunction);
    openCurrent(password);
}

void ZELUnzippingInputStream::openCurrent(const ZELString& password)
{
    static const char* const kFunction = "ZELCore::ZELUnzippingInputStream::open";
    std::shared_ptr<zip::ReadingHandle> handle = m_handle.lock();
    if (!handle || !handle->current)
        ZEL_THROW(ZELIOException, u"No archive open for unzipping", kFunction);
    closeEntry();
    // The call above skips an entry owned by another stream; this one ends it too, since the
    // handle has room for one reader.
    handle->closeEntry();
    try {
        handle->entry = std::make_unique<zip::EntryReader>(*handle->archive, *handle->current, password.toUTF8());
    } catch (const zip::ZipError& e) {
        ZELString message(u"Failed to open archived file: ");
        message += e.what();
        throw ZELIOException(message, kFunction, ZEL_WFILE, __LINE__);
    } catch (const ZELException& e) {
        ZELString message(u"Failed to open archived file: ");
        message += e.message();
        throw ZELIOException(message, kFunction, ZEL_WFILE, __LINE__);
    }
    // Reached only when the reader was built; after a failure the stream stays closed and read
    // raises.
    handle->entryOwner = this;
    m_available = uint32_t(handle->entry->uncompressedSize());
    m_open = true;
}

void ZELUnzippingInputStream::attachDescriptor(ZELZipFileDescriptor* descriptor, bool owns)
{
    // Attaching the same descriptor again may change the ownership but must not delete it.
    if (m_ownsDescriptor && m_descriptor != descriptor)
        delete m_descriptor;
    m_descriptor = descriptor;
    m_ownsDescriptor = owns;
}

uint32_t ZELUnzippingInputStream::available() { return m_open ? m_available : 0; }

uint32_t ZELUnzippingInputStream::read(void* buffer, uint32_t bytes)
{
    static const char* const kFunction = "ZELCore::ZELUnzippingInputStream::read";
    std::shared_ptr<zip::ReadingHandle> handle = m_handle.lock();
    // m_open stays true when another stream takes over, so the owner mark has to be compared as
    // well.
    if (!m_open || !handle || handle->entryOwner != this || !handle->entry)
        ZEL_THROW(ZELIOException, u"No file open for unzipping", kFunction);
    if (bytes == 0)
        return 0;
    if (!buffer)
        ZEL_THROW(ZELInvalidArgumentException, u"No buffer provided", kFunction);
    size_t produced = 0;
    try {
        produced = handle->entry->read(static_cast<uint8_t*>(buffer), bytes);
    } catch (const zip::ZipError& e) {
        zip::raiseZipError(e, kFunction, u"Internal zip library error occured");
    } catch (const ZELException& e) {
        // The archive's own stream failed: its reason is the one to show.
        throw ZELIOException(e.message(), kFunction, ZEL_WFILE, __LINE__);
    }
    // An entry of 10 bytes shows 6 available after a read that produced 4.
    m_available -= uint32_t(produced);
    return uint32_t(produced);
}

int64_t ZELUnzippingInputStream::seek(int, int32_t)
{
    ZEL_THROW(ZELNotImplementedException, u"Seeking not permitted on this stream",
              "ZELCore::ZELUnzippingInputStream::seek");
}

} // namespace ZELCore
