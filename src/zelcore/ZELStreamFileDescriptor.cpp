#include "zelcore/ZELStreamFileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "zelcore/ZELException.h"
#include "zelplatform/files.h"

namespace ZELCore {

namespace {

// "File write error" and the system's reason, in words.
ZELString writeError(int error) {
    ZELString message(u"File write error: ");
    message += error == ENOSPC ? "disk full" : std::strerror(error);
    return message;
}

} // namespace

ZELStreamFileDescriptor::ZELStreamFileDescriptor(const ZELFile& file, const ZELString& mode)
    : ZELFileDescriptor(file), m_mode(mode) {}

ZELStreamFileDescriptor::~ZELStreamFileDescriptor() {
    // The result of fclose is dropped here. Call close() first to learn whether the last buffered
    // bytes were written.
    if (m_handle)
        std::fclose(m_handle);
}

// Throws with the caller's name, so the exception points to the operation that was tried and not
// to this helper.
std::FILE* ZELStreamFileDescriptor::requireOpen(const char* function) const {
    if (!m_handle)
        throw ZELIOException(u"No file currently open", function, ZEL_WFILE, __LINE__);
    return m_handle;
}

void ZELStreamFileDescriptor::open() {
    if (m_handle)
        ZEL_THROW(ZELIOException, u"File already open", "ZELCore::ZELStreamFileDescriptor::open");
    std::string mode;
    const char16_t* modeText = m_mode;
    // Narrows unit by unit, which suits the plain ASCII letters of fopen modes.
    for (uint32_t i = 0; i < m_mode.chars(); ++i)
        mode += static_cast<char>(modeText[i]);
    std::FILE* handle = zelplatform::openFile(m_file.name().toUTF8(), mode.c_str());
    if (!handle)
        ZEL_THROW(ZELIOException, u"Failed to open file", "ZELCore::ZELStreamFileDescriptor::open");
    uint64_t size = 0;
    if (!zelplatform::fileSize(handle, &size)) {
        // The handle is still local, so it must be closed here. The members are set only after
        // both steps succeed, which leaves a failed open in the closed state.
        std::fclose(handle);
        ZEL_THROW(ZELIOException, u"Failed to stat file", "ZELCore::ZELStreamFileDescriptor::open");
    }
    m_handle = handle;
    m_size = size;
}

void ZELStreamFileDescriptor::close() {
    if (!m_handle)
        return;
    std::FILE* handle = m_handle;
    m_handle = nullptr;
    m_size = 0;
    // fclose writes out what the C library still buffers; if that fails the
    // file on disk is short.
    if (std::fclose(handle) != 0)
        throw ZELIOException(writeError(errno), "ZELCore::ZELStreamFileDescriptor::close", ZEL_WFILE, __LINE__);
}

uint64_t ZELStreamFileDescriptor::size() {
    requireOpen("ZELCore::ZELStreamFileDescriptor::size");
    // Measured once by open; later writes do not change it.
    return m_size;
}

uint32_t ZELStreamFileDescriptor::read(void* buffer, uint32_t bytes) {
    std::FILE* handle = requireOpen("ZELCore::ZELStreamFileDescriptor::read");
    if (bytes == 0)
        return 0;
    if (!buffer)
        ZEL_THROW(ZELInvalidArgumentException, u"No buffer provided",
                  "ZELCore::ZELStreamFileDescriptor::read");
    size_t n = std::fread(buffer, 1, bytes, handle);
    // A short count alone may just be the end of the file: asking for 100 bytes with 30 left
    // answers 30. Only the stream's error flag makes it a failure.
    if (n < bytes && std::ferror(handle))
        ZEL_THROW(ZELIOException, u"File read error", "ZELCore::ZELStreamFileDescriptor::read");
    return static_cast<uint32_t>(n);
}

int64_t ZELStreamFileDescriptor::seek(int origin, int32_t offset) {
    std::FILE* handle = requireOpen("ZELCore::ZELStreamFileDescriptor::seek");
    int64_t before = zelplatform::tellFile(handle);
    if (before < 0 || !zelplatform::seekFile(handle, offset, origin))
        ZEL_THROW(ZELIOException, u"Failed to seek", "ZELCore::ZELStreamFileDescriptor::seek");
    // Answers the position before the move: seeking from 10 to 50 gives 10.
    return before;
}

uint32_t ZELStreamFileDescriptor::write(const void* buffer, uint32_t bytes) {
    std::FILE* handle = requireOpen("ZELCore::ZELStreamFileDescriptor::write");
    if (bytes == 0)
        return 0;
    if (!buffer)
        ZEL_THROW(ZELInvalidArgumentException, u"No buffer provided",
                  "ZELCore::ZELStreamFileDescriptor::write");
    // Every short write is an error: a partly written file is never reported
    // as written.
    if (std::fwrite(buffer, 1, bytes, handle) != bytes)
        throw ZELIOException(writeError(errno), "ZELCore::ZELStreamFileDescriptor::write", ZEL_WFILE, __LINE__);
    return bytes;
}

void ZELStreamFileDescriptor::flush() {
    std::FILE* handle = requireOpen("ZELCore::ZELStreamFileDescriptor::flush");
    if (std::fflush(handle) != 0)
        ZEL_THROW(ZELIOException, u"File flush error", "ZELCore::ZELStreamFileDescriptor::flush");
}

} // namespace ZELCore
