/*
 * Builds zip archives in memory and notes where each record starts, so tests can alter chosen
 * bytes. buildArchive writes local headers with their data, then the central directory, then the
 * end record, because the later records store offsets and sizes of what precedes them. deflateRaw
 * supplies the compressed payloads, and sampleData gives repeatable input that depends on its seed
 * alone.
 */
#include "ZipTestSupport.h"

#include "zelcore/zip/ZlibCodec.h"

#include <zlib.h>

namespace ziptest {

using namespace ZELCore::zip;

Bytes deflateRaw(const Bytes& plain, int level)
{
    z_stream s{};
    // Negative window bits select a raw deflate stream with no zlib header or trailer, which is
    // the form a zip entry holds.
    deflateInit2(&s, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound covers the worst case, so one Z_FINISH call can complete the stream.
    Bytes out(deflateBound(&s, plain.size()) + 16);
    s.next_in = const_cast<Bytef*>(plain.data());
    s.avail_in = uInt(plain.size());
    s.next_out = out.data();
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

Bytes sampleData(size_t bytes, uint32_t seed)
{
    Bytes out(bytes);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < bytes; ++i) {
        x = x * 1103515245u + 12345u;
        // Small alphabet: compresses, but not to nothing.
        out[i] = uint8_t('a' + (x >> 16) % 16);
    }
    return out;
}

RawArchive buildArchive(const std::vector<RawEntry>& entries, const Bytes& prefix, bool offsetsFromFileStart)
{
    RawArchive a;
    a.bytes = prefix;
    const uint32_t shift = offsetsFromFileStart ? 0 : uint32_t(prefix.size());
    std::vector<CentralHeader> headers;
    for (const RawEntry& e : entries) {
        Bytes data = e.deflate ? deflateRaw(e.plain) : e.plain;
        EntryFields f;
        f.method = e.deflate ? kMethodDeflated : kMethodStored;
        f.crc32 = crc32Update(0, e.plain.data(), e.plain.size());
        f.compressedSize = uint32_t(data.size());
        f.uncompressedSize = uint32_t(e.plain.size());
        a.local.push_back(a.bytes.size());
        CentralHeader h;
        h.fields = f;
        h.nameLength = uint16_t(e.name.size());
        // With a 10-byte prefix the first header sits at 10: a shift of 10 stores 0, a shift of 0
        // stores 10.
        h.localHeaderOffset = uint32_t(a.bytes.size()) - shift;
        headers.push_back(h);
        appendLocalHeader(a.bytes, f, e.name);
        a.bytes.insert(a.bytes.end(), data.begin(), data.end());
    }
    const size_t directoryStart = a.bytes.size();
    for (size_t i = 0; i < entries.size(); ++i) {
        a.central.push_back(a.bytes.size());
        appendCentralHeader(a.bytes, headers[i], entries[i].name);
    }
    EndRecord end;
    end.entriesOnDisk = end.totalEntries = uint16_t(entries.size());
    end.centralDirectorySize = uint32_t(a.bytes.size() - directoryStart);
    end.centralDirectoryOffset = uint32_t(directoryStart) - shift;
    a.end = a.bytes.size();
    appendEndRecord(a.bytes, end);
    return a;
}

} // namespace ziptest
