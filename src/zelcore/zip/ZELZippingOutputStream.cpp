/*
 * Writes one new archive entry through the descriptor's writing handle, held as a weak pointer.
 * Opening starts an entry in the shared writer and marks this stream as its owner; write and close
 * check that mark. When another stream starts an entry the mark moves on, after which writing here
 * raises and closing does nothing.
 */
#include "zelcore/zip/ZELZippingOutputStream.h"

#include "zelcore/ZELException.h"
#include "zelcore/zip/DosTime.h"
#include "zelcore/zip/ZipErrorMapping.h"
#include "zelcore/zip/ZipHandles.h"
#include "zelplatform/random.h"

#include <ctime>

namespace ZELCore {

ZELZippingOutputStream::ZELZippingOutputStream(std::weak_ptr<zip::WritingHandle> writingHandle, int32_t level)
    : m_handle(std::move(writingHandle)), m_level(level)
{
}

ZELZippingOutputStream::~ZELZippingOutputStream()
{
    try {
        close();
    } catch (const ZELException&) {
        // The writer remembers the failure; closing the archive raises it.
    }
}

void ZELZippingOutputStream::open(const ZELString& name, const ZELString& password)
{
    static const char* const kFunction = "ZELCore::ZELZippingOutputStream::open";
    std::shared_ptr<zip::WritingHandle> handle = m_handle.lock();
    if (!handle)
        ZEL_THROW(ZELIOException, u"No archive open for zipping", kFunction);
    zip::NewEntry entry;
    entry.name = name.toUTF8();
    entry.level = m_level;
    entry.password = password.toUTF8();
    // The entry carries the time at which it was opened, not that of the data's origin.
    const zip::DosDateTime now = zip::toDosDateTime(std::time(nullptr));
    entry.dosTime = now.time;
    entry.dosDate = now.date;
    // The header's random bytes come from the system's cryptographic source
    // so that the encryption header cannot be predicted.
    if (!entry.password.empty() && !zelplatform::randomBytes(entry.randomBytes.data(), entry.randomBytes.size()))
        ZEL_THROW(ZELIOException, u"Failed to open new file in archive", kFunction);
    try {
        handle->writer->startEntry(entry);
    } catch (const zip::ZipError& e) {
        // A format limit keeps its own text, which tells the caller what was exceeded; other
        // archive errors get the general message.
        if (e.kind() == zip::ZipErrorKind::FormatLimit)
            zip::raiseIOException(e.what(), kFunction);
        ZEL_THROW(ZELIOException, u"Failed to open new file in archive", kFunction);
    } catch (const ZELException& e) {
        throw ZELIOException(e.message(), kFunction, ZEL_WFILE, __LINE__);
    }
    // Set only after the entry has started, so a new stream whose open fails stays closed and its
    // destructor finishes nothing.
    handle->entryOwner = this;
    m_open = true;
}

// This class buffers nothing itself: write passes its bytes straight to the writer.
void ZELZippingOutputStream::flush() {}

uint32_t ZELZippingOutputStream::write(const void* buffer, uint32_t bytes)
{
    static const char* const kFunction = "ZELCore::ZELZippingOutputStream::write";
    std::shared_ptr<zip::WritingHandle> handle = m_handle.lock();
    // The owner mark alone is not enough, because the writer may no longer have an entry open.
    if (!m_open || !handle || handle->entryOwner != this || !handle->writer->entryOpen())
        ZEL_THROW(ZELIOException, u"No file open for zipping", kFunction);
    if (bytes == 0)
        return 0;
    if (!buffer)
        ZEL_THROW(ZELInvalidArgumentException, u"No buffer provided", kFunction);
    try {
        handle->writer->write(static_cast<const uint8_t*>(buffer), bytes);
    } catch (const zip::ZipError& e) {
        zip::raiseZipError(e, kFunction, u"Failed to deflate bytes");
    } catch (const ZELException& e) {
        // The file under the archive failed: its reason is the one to show.
        throw ZELIOException(e.message(), kFunction, ZEL_WFILE, __LINE__);
    }
    // The count is the full request; a failure raises instead of giving a short count.
    return bytes;
}

void ZELZippingOutputStream::close()
{
    if (!m_open)
        return;
    // Cleared before finishing, so a failed close is not repeated by the destructor.
    m_open = false;
    std::shared_ptr<zip::WritingHandle> handle = m_handle.lock();
    if (!handle || handle->entryOwner != this)
        return; // the entry was already finished by the archive
    handle->entryOwner = nullptr;
    try {
        handle->writer->finishEntry();
    } catch (const zip::ZipError& e) {
        zip::raiseIOException(e.what(), "ZELCore::ZELZippingOutputStream::close");
    }
}

} // namespace ZELCore
