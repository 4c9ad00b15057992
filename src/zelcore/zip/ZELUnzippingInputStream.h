#pragma once

#include "zelcore/ZELCoreExport.h"

// The bytes of one archive entry, decrypted and inflated. Created by
// ZELZipFileDescriptor::unzip; the caller deletes it. Only one entry per
// descriptor is open at a time: opening another closes this one, and later
// reads here raise instead of delivering the other entry's bytes.

#include "zelcore/ZELCoreMemory.h"
#include "zelcore/ZELInputStream.h"
#include "zelcore/ZELString.h"

#include <memory>

namespace ZELCore {

class ZELZipFileDescriptor;

namespace zip {
struct ReadingHandle;
}

class ZELCORE_EXPORT ZELUnzippingInputStream : public ZELInputStream, public ZELCoreMemory {
public:
    explicit ZELUnzippingInputStream(std::weak_ptr<zip::ReadingHandle> readingHandle);
    ZELUnzippingInputStream(const ZELUnzippingInputStream&) = delete;
    ZELUnzippingInputStream& operator=(const ZELUnzippingInputStream&) = delete;
    // Closes the entry and deletes the descriptor when it owns it.
    ~ZELUnzippingInputStream() override;

    void open(const ZELString& name, const ZELString& password);
    // Opens the entry the archive handle holds as current.
    void openCurrent(const ZELString& password);
    // Hands the stream the descriptor it reads from; with `owns` it deletes
    // it (closing the archive) when it is deleted itself.
    void attachDescriptor(ZELZipFileDescriptor* descriptor, bool owns);

    // Bytes of the entry not yet read.
    uint32_t available() override;
    // Answers the bytes read, 0 at the end of the entry. A damaged entry
    // (checksum, sizes) raises on the read that finds it.
    uint32_t read(void* buffer, uint32_t bytes) override;
    // Raises ZELNotImplementedException: entries are read front to back.
    int64_t seek(int origin, int32_t offset) override;

private:
    void closeEntry();

    bool m_open = false;
    uint32_t m_available = 0;
    std::weak_ptr<zip::ReadingHandle> m_handle;
    ZELZipFileDescriptor* m_descriptor = nullptr;
    bool m_ownsDescriptor = false;
};

} // namespace ZELCore
