/*
 * Puts a version header in front of a ZIP archive as it is created. open() passes _openWriting a
 * callback that writes the header before the archive's start position is taken, which is how the
 * header comes to count in the offsets.
 */
#include "zelcore/zip/ZELPackageFileDescriptor.h"

#include "zelcore/ZELException.h"
#include "zelcore/ZELStreamFileDescriptor.h"

#include <cstdio>

namespace ZELToolkit {

using namespace ZELCore;

ZELPackageFileDescriptor::ZELPackageFileDescriptor(const ZELFile& file, int32_t mode, uint16_t major, uint16_t minor)
    : ZELZipFileDescriptor(file, mode), m_major(major), m_minor(minor)
{
}

std::string ZELPackageFileDescriptor::header(uint16_t major, uint16_t minor)
{
    char text[32];
    // Version 9.1 gives "(ZEL V09.01)". The width of two is a minimum: five-digit numbers lengthen
    // the text to 18 characters, still within the buffer.
    const int n = std::snprintf(text, sizeof text, "(ZEL V%02d.%02d)", int(major), int(minor));
    return std::string(text, size_t(n));
}

void ZELPackageFileDescriptor::open()
{
    static const char* const kFunction = "ZELToolkit::ZELPackageFileDescriptor::open";
    if (mode() == kReadMode)
        return;
    if (_hasWritingHandle())
        ZEL_THROW(ZELIOException, u"Zip archive already open for zipping", kFunction);
    const std::string text = header(m_major, m_minor);
    _openWriting(kFunction, u"Failed to open ZEL package for writing", [&text](ZELStreamFileDescriptor& file) {
        if (file.write(text.data(), uint32_t(text.size())) != text.size())
            ZEL_THROW(ZELIOException, u"File write error", "ZELToolkit::ZELPackageFileDescriptor::open");
    });
}

} // namespace ZELToolkit
