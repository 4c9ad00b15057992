/*
 * Serves positioned reads and appending writes on top of objects that keep a single current
 * position. StreamSource measures its stream once, then seeks before it reads, so it relies on no
 * position left by an earlier call. DescriptorSink writes wherever the descriptor stands, so
 * patch() has to return it to the end before the next append().
 */
#include "zelcore/zip/StreamByteIO.h"

#include "zelcore/ZELFileDescriptor.h"
#include "zelcore/ZELInputStream.h"
#include "zelcore/zip/ZipError.h"

#include <algorithm>
#include <cstdint>

namespace ZELCore {
namespace zip {

namespace {

constexpr uint64_t kMaxSeekStep = INT32_MAX;
// Keeps each request within the uint32_t counts that the stream and descriptor calls take.
constexpr size_t kMaxTransfer = size_t(1) << 30;

// Moves `seekable` (a stream or a descriptor) to an absolute position.
template <typename Seekable>
void seekTo(Seekable& seekable, uint64_t position)
{
    // Position 5,000,000,000 becomes an absolute seek of 2,147,483,647, then relative ones of
    // 2,147,483,647 and 705,032,706.
    uint64_t step = std::min(position, kMaxSeekStep);
    seekable.seek(ZELSeekSet, int32_t(step));
    for (uint64_t done = step; done < position; done += step) {
        step = std::min(position - done, kMaxSeekStep);
        seekable.seek(ZELSeekCurrent, int32_t(step));
    }
}

} // namespace

StreamSource::StreamSource(ZELInputStream& stream) : stream_(stream)
{
    stream_.seek(ZELSeekEnd, 0);
    const int64_t end = stream_.seek(ZELSeekCurrent, 0);
    if (end < 0)
        throw ZipError(ZipErrorKind::Io, "Cannot measure the archive stream");
    size_ = uint64_t(end);
}

size_t StreamSource::readAt(uint64_t offset, void* buffer, size_t bytes)
{
    if (offset >= size_)
        return 0;
    // The offset is below size_ here, so the subtraction cannot wrap.
    bytes = size_t(std::min<uint64_t>(bytes, size_ - offset));
    seekTo(stream_, offset);
    size_t got = 0;
    while (got < bytes) {
        const uint32_t n = stream_.read(static_cast<uint8_t*>(buffer) + got, uint32_t(std::min(bytes - got, kMaxTransfer)));
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

void DescriptorSink::writeAll(const void* buffer, size_t bytes)
{
    const uint8_t* p = static_cast<const uint8_t*>(buffer);
    while (bytes > 0) {
        const uint32_t n = file_.write(p, uint32_t(std::min(bytes, kMaxTransfer)));
        if (n == 0)
            throw ZipError(ZipErrorKind::Io, "Short write to the archive file");
        p += n;
        bytes -= n;
    }
}

void DescriptorSink::append(const void* buffer, size_t bytes)
{
    writeAll(buffer, bytes);
    // Reached only when the whole write succeeded, since writeAll() throws otherwise.
    position_ += bytes;
}

void DescriptorSink::patch(uint64_t offset, const void* buffer, size_t bytes)
{
    seekTo(file_, offset);
    writeAll(buffer, bytes);
    file_.seek(ZELSeekEnd, 0);
}

} // namespace zip
} // namespace ZELCore
