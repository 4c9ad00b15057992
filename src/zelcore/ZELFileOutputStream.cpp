/*
 * Forwards writes and flushes to an attached descriptor and throws if there is none. Callers
 * attach an open descriptor, write, then call close to learn of late failures; destruction merely
 * deletes an owned descriptor.
 */
#include "zelcore/ZELFileOutputStream.h"

#include "zelcore/ZELException.h"

namespace ZELCore {

ZELFileOutputStream::~ZELFileOutputStream() {
    detach();
}

void ZELFileOutputStream::detach() {
    if (m_ownsDescriptor)
        delete m_descriptor;
    m_descriptor = nullptr;
    m_ownsDescriptor = false;
}

ZELFileDescriptor* ZELFileOutputStream::requireDescriptor(const char* function) const {
    if (!m_descriptor)
        throw ZELInvalidArgumentException(u"No file currently attached", function, ZEL_WFILE,
                                          __LINE__);
    return m_descriptor;
}

void ZELFileOutputStream::attach(ZELFileDescriptor* descriptor, bool owns) {
    if (!descriptor)
        ZEL_THROW(ZELInvalidArgumentException, u"No file provided",
                  "ZELCore::ZELFileOutputStream::attach");
    // Detaching first is right only for a different descriptor; for the same one it could delete
    // what is being attached.
    if (descriptor != m_descriptor)
        detach();
    m_descriptor = descriptor;
    m_ownsDescriptor = owns;
}

void ZELFileOutputStream::flush() {
    requireDescriptor("ZELCore::ZELFileOutputStream::flush")->flush();
}

uint32_t ZELFileOutputStream::write(const void* buffer, uint32_t bytes) {
    return requireDescriptor("ZELCore::ZELFileOutputStream::write")->write(buffer, bytes);
}

// Flushes first, while the descriptor is still open. If the flush throws, the close is not
// reached. The descriptor stays attached afterwards, and an owned one is deleted later by detach.
void ZELFileOutputStream::close() {
    ZELFileDescriptor* descriptor = requireDescriptor("ZELCore::ZELFileOutputStream::close");
    descriptor->flush();
    descriptor->close();
}

} // namespace ZELCore
