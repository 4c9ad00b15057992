// Feeds arbitrary bytes to the manifest reader and to each kind of section
// descriptor reader, as a package's XML entries would reach them.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "zel/package/ZELEFolioSection.h"
#include "zel/package/ZELEVolumeSection.h"
#include "zel/package/ZELGlobalSection.h"
#include "zel/package/ZELManifest.h"
#include "zel/package/ZELObjectDefinition.h"
#include "zel/package/reader/ZELPackageReader.h"
#include "zel/package/reader/ZELXMLDocumentParser.h"
#include "zelcore/ZELException.h"

namespace {

// Gives the same bytes to five document readers in turn, each through a new in-memory stream that
// starts at the first byte. A parse that throws is caught inside the helper, so input rejected by
// one reader still reaches the next. Each reader lives in its own block and is destroyed before
// the following one is built, while the package outlives the manifest that points to it.
class BytesStream : public ZELCore::ZELInputStream {
public:
    BytesStream(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint32_t available() override { return uint32_t(m_size - m_pos); }
    uint32_t read(void* buffer, uint32_t bytes) override {
        // m_pos never exceeds m_size, so the subtraction cannot wrap; at the end, n is 0 and the
        // copy is skipped.
        size_t n = std::min<size_t>(bytes, m_size - m_pos);
        if (n > 0)
            std::memcpy(buffer, m_data + m_pos, n);
        m_pos += n;
        return uint32_t(n);
    }
    // Leaves the position alone and reports it, so reading only goes forward.
    int64_t seek(int, int32_t) override { return int64_t(m_pos); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

template <typename Reader>
void parse(const uint8_t* data, size_t size, Reader& reader) {
    BytesStream stream(data, size);
    try {
        ZELToolkit::zelParseXMLDocument(stream, reader, true, "fuzz");
    } catch (const ZELCore::ZELException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Bounds the time of five parses, and keeps the sizes well within the stream's 32-bit counts.
    if (size > (1u << 20))
        return 0;
    using namespace ZELToolkit;
    ZELPackageReader package(ZELCore::ZELFile("/nonexistent.zel"), ZELCore::ZELString());
    {
        ZELManifest manifest(&package);
        parse(data, size, manifest);
    }
    {
        ZELEFolioSection page(ZELCore::ZELString(u"p"), ZELCore::ZELString(), nullptr);
        parse(data, size, page);
    }
    {
        ZELEVolumeSection space(ZELCore::ZELString(u"s"), ZELCore::ZELString(), nullptr);
        parse(data, size, space);
    }
    {
        ZELEFolioGlobalSection global(ZELCore::ZELString(u"g"), ZELCore::ZELString(), nullptr);
        parse(data, size, global);
    }
    {
        ZELObjectDefinition definition(nullptr);
        parse(data, size, definition);
    }
    return 0;
}
