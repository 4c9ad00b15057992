/*
 * Runs zlib's raw streams one step at a time and reports how many bytes each step consumed and
 * produced. The z_stream is kept between runs, so a caller loops, advancing its pointers by the
 * returned counts until streamEnd is set. One run may serve only part of a request, because sizes
 * are capped to fit zlib's counters.
 */
#include "zelcore/zip/ZlibCodec.h"

#include "zelcore/zip/ZipError.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <zlib.h>

namespace ZELCore {
namespace zip {

namespace {

// A negative value selects raw deflate data with a 32 KiB window and no checksum of its own, which
// is why crc32Update is separate.
constexpr int kRawWindowBits = -15;
constexpr int kMemoryLevel = 8;
// zlib counts in 32-bit units; larger requests are served in slices.
constexpr size_t kMaxSlice = size_t(1) << 30;

uInt slice(size_t bytes) { return uInt(std::min(bytes, kMaxSlice)); }

} // namespace

struct Inflater::State {
    z_stream stream;
};

Inflater::Inflater() : state_(new State)
{
    // Zeroed allocator fields make zlib use its default allocation functions, and inflateInit2
    // also expects next_in and avail_in to be set.
    std::memset(&state_->stream, 0, sizeof state_->stream);
    if (inflateInit2(&state_->stream, kRawWindowBits) != Z_OK)
        throw ZipError(ZipErrorKind::Internal, "Failed to initialise inflate");
}

Inflater::~Inflater() { inflateEnd(&state_->stream); }

CodecStep Inflater::run(const uint8_t* in, size_t inBytes, uint8_t* out, size_t outBytes)
{
    z_stream& s = state_->stream;
    s.next_in = const_cast<Bytef*>(in);
    s.avail_in = slice(inBytes);
    s.next_out = out;
    s.avail_out = slice(outBytes);
    // Taken after the cap, so a 3 GiB input reports at most 1 GiB consumed.
    uInt inBefore = s.avail_in;
    uInt outBefore = s.avail_out;
    int rc = inflate(&s, Z_SYNC_FLUSH);
    CodecStep step;
    step.consumed = inBefore - s.avail_in;
    step.produced = outBefore - s.avail_out;
    switch (rc) {
    case Z_OK:
    // Z_BUF_ERROR only means that no progress was possible with these buffers; the stream can go
    // on with more input or output room.
    case Z_BUF_ERROR:
        break;
    case Z_STREAM_END:
        step.streamEnd = true;
        break;
    case Z_DATA_ERROR:
    case Z_NEED_DICT:
        throw ZipError(ZipErrorKind::DataError, "Compressed data is damaged");
    default:
        throw ZipError(ZipErrorKind::Internal, "Inflate failed");
    }
    return step;
}

struct Deflater::State {
    z_stream stream;
};

Deflater::Deflater(int level) : state_(new State)
{
    std::memset(&state_->stream, 0, sizeof state_->stream);
    if (deflateInit2(&state_->stream, level, Z_DEFLATED, kRawWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        throw ZipError(ZipErrorKind::Internal, "Failed to initialise deflate");
}

Deflater::~Deflater() { deflateEnd(&state_->stream); }

CodecStep Deflater::run(const uint8_t* in, size_t inBytes, uint8_t* out, size_t outBytes, bool finish)
{
    z_stream& s = state_->stream;
    s.next_in = const_cast<Bytef*>(in);
    s.avail_in = slice(inBytes);
    s.next_out = out;
    s.avail_out = slice(outBytes);
    uInt inBefore = s.avail_in;
    uInt outBefore = s.avail_out;
    // When the output fills up, Z_FINISH does not reach Z_STREAM_END; the caller must run again
    // with finish set until streamEnd.
    int rc = deflate(&s, finish ? Z_FINISH : Z_NO_FLUSH);
    CodecStep step;
    step.consumed = inBefore - s.avail_in;
    step.produced = outBefore - s.avail_out;
    if (rc == Z_STREAM_END)
        step.streamEnd = true;
    else if (rc != Z_OK && rc != Z_BUF_ERROR)
        throw ZipError(ZipErrorKind::Internal, "Deflate failed");
    return step;
}

uint32_t crc32Update(uint32_t crc, const uint8_t* data, size_t bytes)
{
    while (bytes > 0) {
        // 2.5 GiB is summed as slices of 1, 1 and 0.5 GiB, each continuing from the previous crc.
        uInt n = slice(bytes);
        crc = uint32_t(crc32(crc, data, n));
        data += n;
        bytes -= n;
    }
    return crc;
}

} // namespace zip
} // namespace ZELCore
