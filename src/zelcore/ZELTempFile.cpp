/*
 * Creates a temporary file, hands out its writer and readers, and removes it on request. Creation
 * opens the file for writing and gives the stream to the new object, which keeps it until the
 * first request for a reader closes it. From then on writing is over, and each further request
 * opens the file again.
 */
#include "zelcore/ZELTempFile.h"

#include <new>

#include "zelcore/ZELException.h"
#include "zelcore/ZELPointer.h"
#include "zelcore/ZELStreamFileDescriptor.h"
#include "zelplatform/files.h"

namespace ZELCore {

ZELTempFile* ZELTempFile::Create(const ZELString& nameTemplate, bool deleteOnDestruction) {
    std::string path = zelplatform::createTemporaryFile(nameTemplate.toUTF8());
    if (path.empty())
        ZEL_THROW(ZELIOException, u"Failed to create temporary file", "ZELCore::ZELTempFile::Create");
    ZELFile file(path.c_str());
    // Until the object exists the file is ours to clean up.
    struct Cleanup {
        // Non-empty while the file still has to be removed on a throw. The guard is declared
        // before the descriptor and stream pointers, so it is destroyed after them.
        std::string path;
        ~Cleanup() {
            if (!path.empty())
                zelplatform::removeFile(path);
        }
    } cleanup{path};

    ZELPointer<ZELStreamFileDescriptor> descriptor(
        new (std::nothrow) ZELStreamFileDescriptor(file, u"wb"));
    if (!descriptor.get())
        ZEL_THROW(ZELMemoryException, u"Failed to allocate file descriptor",
                  "ZELCore::ZELTempFile::Create");
    ZELPointer<ZELFileOutputStream> stream(new (std::nothrow) ZELFileOutputStream());
    if (!stream.get())
        ZEL_THROW(ZELMemoryException, u"Failed to allocate new stream",
                  "ZELCore::ZELTempFile::Create");
    descriptor->open();
    stream->attach(descriptor.release(), true);
    // The stream is passed without being released, so the local pointer still owns it if this
    // allocation fails.
    auto* temp = new (std::nothrow) ZELTempFile(file, stream.get(), deleteOnDestruction);
    if (!temp)
        ZEL_THROW(ZELMemoryException, u"Failed to allocate new temporary file object",
                  "ZELCore::ZELTempFile::Create");
    // Only now does the new object own both the stream and the file, so both local owners let go.
    stream.release();
    cleanup.path.clear();
    return temp;
}

ZELTempFile::ZELTempFile(const ZELFile& file, ZELFileOutputStream* output, bool deleteOnDestruction)
    : m_file(file), m_output(output), m_deleteOnDestruction(deleteOnDestruction) {}

ZELTempFile::~ZELTempFile() {
    if (m_output) {
        try {
            // An exception that left the destructor would end the program, so it is caught here.
            m_output->flush();
        } catch (const ZELException&) {
            // Nothing can be reported from a destructor; the file goes below
            // or stays as far as it was written.
        }
        // The stream goes before the file is removed, as some platforms refuse to remove an open
        // file.
        delete m_output;
    }
    if (m_deleteOnDestruction && !m_file.name().empty())
        zelplatform::removeFile(m_file.name().toUTF8());
}

ZELOutputStream* ZELTempFile::getOutputStream() {
    // The stream is gone once a reader has been requested, so a later call throws.
    if (!m_output)
        ZEL_THROW(ZELIOException, u"No valid output stream is available",
                  "ZELCore::ZELTempFile::getOutputStream");
    return m_output;
}

ZELFileInputStream* ZELTempFile::getInputStream() {
    if (m_output) {
        ZELFileOutputStream* output = m_output;
        // Cleared before close(), so that if closing throws, the local pointer deletes the stream
        // and the destructor does not delete it again.
        m_output = nullptr;
        ZELPointer<ZELFileOutputStream> closing(output);
        output->close();
    }
    ZELPointer<ZELFileInputStream> stream(new (std::nothrow) ZELFileInputStream());
    if (!stream.get())
        ZEL_THROW(ZELMemoryException, u"Failed to allocate input stream",
                  "ZELCore::ZELTempFile::getInputStream");
    ZELPointer<ZELStreamFileDescriptor> descriptor(
        new (std::nothrow) ZELStreamFileDescriptor(m_file, u"rb"));
    if (!descriptor.get())
        ZEL_THROW(ZELMemoryException, u"Failed to allocate new stream file descriptor",
                  "ZELCore::ZELTempFile::getInputStream");
    descriptor->open();
    stream->attach(descriptor.release(), true);
    return stream.release();
}

} // namespace ZELCore
