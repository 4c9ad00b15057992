// Feeds arbitrary bytes to the archive reader as an in-memory archive: opens
// it, walks its central directory and reads every entry (every other one
// with a password) through the library's unzipping streams.

#include "support/memory_input_stream.h"

#include "zelcore/ZELException.h"
#include "zelcore/zip/ArchiveReader.h"
#include "zelcore/zip/StreamByteIO.h"
#include "zelcore/zip/ZELUnzippingInputStream.h"
#include "zelcore/zip/ZELZipFileDescriptor.h"
#include "zelcore/zip/ZipError.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Bounds the work per input: an archive may declare many entries, each
// inflating to gigabytes.
constexpr size_t kMaxEntries = 64;
constexpr uint64_t kMaxInflatedBytes = 8u << 20;

// The stored names of the central directory, in directory order.
std::vector<std::string> EntryNames(const uint8_t* data, size_t size) {
    std::vector<std::string> names;
    zelfuzz::MemoryInputStream stream(data, size);
    try {
        ZELCore::zip::StreamSource source(stream);
        ZELCore::zip::ArchiveReader archive(source, std::make_shared<ZELCore::zip::NameIndex>());
        uint32_t offset = 0;
        for (uint32_t number = 0; number < archive.entryCount() && names.size() < kMaxEntries; ++number) {
            const ZELCore::zip::EntryInfo entry = archive.entryAt(offset, number);
            names.push_back(entry.storedName);
            offset += uint32_t(entry.header.recordSize());
        }
    } catch (const ZELCore::zip::ZipError&) {
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> names = EntryNames(data, size);

    zelfuzz::MemoryInputStream stream(data, size);
    ZELCore::ZELZipFileDescriptor archive(&stream);
    try {
        archive.open();
        archive.locate(ZELCore::ZELString(u"manifest.xml"));
    } catch (const ZELCore::ZELException&) {
        return 0;
    }

    uint64_t budget = kMaxInflatedBytes;
    std::vector<uint8_t> buffer(16384);
    for (size_t i = 0; i < names.size() && budget > 0; ++i) {
        const ZELCore::ZELString password(i % 2 ? u"secret" : u"");
        try {
            std::unique_ptr<ZELCore::ZELUnzippingInputStream> entry(
                archive.unzip(ZELCore::ZELString(names[i].c_str()), password));
            entry->available();
            while (budget > 0) {
                const uint32_t n = entry->read(buffer.data(), uint32_t(std::min<uint64_t>(buffer.size(), budget)));
                if (n == 0)
                    break;
                budget -= n;
            }
        } catch (const ZELCore::ZELException&) {
        }
    }
    return 0;
}
