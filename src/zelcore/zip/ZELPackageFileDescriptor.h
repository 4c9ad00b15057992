#pragma once

#include "zelcore/ZELCoreExport.h"

// A ZEL package file being written: the 12-byte text header
// "(ZEL Vmm.nn)" and then the ZIP archive, whose offsets count from the
// start of the file, header included. Reading goes through the plain
// ZELZipFileDescriptor, which skips whatever precedes the archive.

#include "zelcore/zip/ZELZipFileDescriptor.h"

#include <cstdint>
#include <string>

namespace ZELToolkit {

class ZELCORE_EXPORT ZELPackageFileDescriptor : public ZELCore::ZELZipFileDescriptor {
public:
    ZELPackageFileDescriptor(const ZELCore::ZELFile& file, int32_t mode, uint16_t major, uint16_t minor);

    // In writing mode creates the file and writes the header; in reading
    // mode (-2) does nothing.
    void open() override;

    uint16_t majorVersion() const { return m_major; }
    uint16_t minorVersion() const { return m_minor; }

    // The header text for a version, without terminator.
    static std::string header(uint16_t major, uint16_t minor);

private:
    uint16_t m_major;
    uint16_t m_minor;
};

} // namespace ZELToolkit
