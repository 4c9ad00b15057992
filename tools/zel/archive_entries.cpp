/*
 * Opens a package's archive for reading and streams single entries to a caller's sink in chunks of
 * at most 64 KiB, so the buffer does not grow with the entry. The constructor opens the one
 * descriptor that list and read share, and the details from list are what read expects back. The
 * free functions turn an entry's raw header values and name into text for display.
 */
#include "archive_entries.h"

#include "zelcore/ZELException.h"
#include "zelcore/zip/ZELUnzippingInputStream.h"

#include <cstdio>

namespace zeltool {

namespace {

constexpr uint32_t kChunk = 65536;

}  // namespace

ArchiveEntries::ArchiveEntries(const std::string& path)
    : descriptor_(std::make_unique<ZELCore::ZELZipFileDescriptor>(ZELCore::ZELFile(path.c_str()),
                                                                 ZELCore::ZELZipFileDescriptor::kReadMode)) {
    descriptor_->open();
}

std::vector<ZELCore::ZELZipEntryDetails> ArchiveEntries::list() { return descriptor_->entries(); }

bool ArchiveEntries::read(const ZELCore::ZELZipEntryDetails& entry,
                          const std::function<bool(const void* data, std::size_t size)>& sink) {
    std::unique_ptr<ZELCore::ZELUnzippingInputStream> stream(descriptor_->unzip(entry, ZELCore::ZELString()));
    std::vector<unsigned char> buffer(kChunk);
    // The entry's reader checks the CRC-32 on the read that reaches its end;
    // a read past it answers 0.
    for (;;) {
        const uint32_t n = stream->read(buffer.data(), kChunk);
        if (n == 0) {
            // Zero with bytes still due means the data broke off; throwing keeps a short entry
            // from passing as whole.
            if (stream->available() > 0)
                throw ZELCore::ZELIOException(u"data ends before its stated size", "zel", ZEL_WFILE, __LINE__);
            return true;
        }
        // A sink that stops early may leave the CRC-32 unchecked, since the end is not reached.
        if (!sink(buffer.data(), n))
            return false;
    }
}

std::string MethodName(uint16_t method) {
    if (method == 0)
        return "stored";
    if (method == 8)
        return "deflated";
    return "method " + std::to_string(method);
}

std::string EntryTime(const ZELCore::ZELZipEntryDetails& entry) {
    char text[32];
    // The fields are packed bits, with years counted from 1980 and seconds in steps of two: time
    // 0x6C4F gives 13, 34 and 15, printed as 13:34:30. Values outside the calendar, such as month
    // 0, are printed as they stand.
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", 1980u + (entry.dosDate >> 9),
                  (entry.dosDate >> 5) & 15u, entry.dosDate & 31u, entry.dosTime >> 11, (entry.dosTime >> 5) & 63u,
                  (entry.dosTime & 31u) * 2);
    return text;
}

std::string PrintableName(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        // Bytes from 0x80 up pass unchanged, which keeps UTF-8 names whole.
        if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace zeltool
