#include "idat_ahead.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <system_error>

namespace ZELThumbnail {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFFu;
constexpr std::size_t kInputBytes = 64 * 1024;
// Blocks handed over to the decoder, and how many may wait for it.
constexpr std::size_t kBlockBytes = 256 * 1024;
constexpr std::size_t kHeldBlocks = 4;
// The most one stored deflate block carries.
constexpr std::size_t kStoredBytes = 65535;

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

void putBe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    const std::uint8_t bytes[4] = {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
    out.insert(out.end(), bytes, bytes + 4);
}

bool isType(const std::uint8_t* header, const char* type) { return std::memcmp(header + 4, type, 4) == 0; }

// The filtered rows' bytes of a non-interlaced image with this IHDR body,
// or 0 where the header is not one the decoder accepts as such.
std::uint64_t rawImageBytes(const std::uint8_t* ihdr) {
    const std::uint64_t width = be32(ihdr);
    const std::uint64_t height = be32(ihdr + 4);
    const int depth = ihdr[8];
    const int colour = ihdr[9];
    if (width == 0 || height == 0 || width > kMaxChunkLength || height > kMaxChunkLength || ihdr[10] != 0 ||
        ihdr[11] != 0 || ihdr[12] != 0)
        return 0;
    const bool eightOr16 = depth == 8 || depth == 16;
    const bool upTo8 = depth == 1 || depth == 2 || depth == 4 || depth == 8;
    std::uint64_t channels = 0;
    switch (colour) {
    case 0: channels = upTo8 || depth == 16 ? 1 : 0; break;
    case 2: channels = eightOr16 ? 3 : 0; break;
    case 3: channels = upTo8 ? 1 : 0; break;
    case 4: channels = eightOr16 ? 2 : 0; break;
    case 6: channels = eightOr16 ? 4 : 0; break;
    default: break;
    }
    // Below 2^31 x 64 bits: no overflow in the row; the product is checked.
    const std::uint64_t rowBytes = (width * channels * std::uint64_t(depth) + 7) / 8 + 1;
    if (channels == 0 || rowBytes > UINT64_MAX / height)
        return 0;
    return rowBytes * height;
}

// Below this much image data the thread costs more than it saves.
constexpr std::uint64_t kWorthwhileImageBytes = 1 << 20;

// The work of the thread: the source copied to the decoder with the image
// data inflated into stored blocks. False for a broken source or damaged
// image data.
class Reframer {
public:
    Reframer(Tessa::DataStreamInterface& source, IdatAhead& sink)
        : source_(source), sink_(sink), input_(kInputBytes) {}

    bool run() {
        std::uint8_t signature[8];
        const std::size_t got = take(signature, sizeof signature);
        if (!emit(signature, got))
            return false;
        if (got < sizeof signature || std::memcmp(signature, kSignature, sizeof signature) != 0)
            return copyRest();
        std::uint64_t expected = 0;
        bool first = true, imageDone = false, held = false;
        std::uint8_t header[8];
        for (;;) {
            if (!held) {
                const std::size_t n = take(header, sizeof header);
                if (n < sizeof header)
                    return emit(header, n) && finish();
            }
            held = false;
            const std::uint32_t length = be32(header);
            if (length > kMaxChunkLength)
                return emit(header, sizeof header) && copyRest();
            if (first && isType(header, "IHDR") && length == 13) {
                std::uint8_t body[13 + 4];
                const std::size_t n = take(body, sizeof body);
                if (!emit(header, sizeof header) || !emit(body, n))
                    return false;
                if (n < sizeof body)
                    return finish();
                expected = rawImageBytes(body);
                first = false;
                continue;
            }
            first = false;
            if (isType(header, "IDAT") && expected > 0 && !imageDone) {
                imageDone = true;
                if (!reframeImage(length, expected, header, held))
                    return false;
                continue;
            }
            if (!emit(header, sizeof header) || !copyThrough(std::uint64_t(length) + 4))
                return false;
        }
    }

private:
    // The source's next bytes, as many as there are up to `count`.
    std::size_t take(std::uint8_t* to, std::size_t count) {
        std::size_t done = 0;
        while (done < count) {
            if (at_ == end_ && !refill())
                break;
            const std::size_t n = std::min(count - done, end_ - at_);
            std::memcpy(to + done, input_.data() + at_, n);
            at_ += n;
            done += n;
        }
        return done;
    }

    bool refill() {
        if (ended_)
            return false;
        std::int32_t got = -1;
        source_.read(std::int32_t(input_.size()), input_.data(), got);
        if (got <= 0 || std::size_t(got) > input_.size()) {
            ended_ = true;
            failed_ = got < 0 || std::size_t(got) > input_.size();
            return false;
        }
        at_ = 0;
        end_ = std::size_t(got);
        return true;
    }

    bool emit(const std::uint8_t* bytes, std::size_t count) {
        out_.insert(out_.end(), bytes, bytes + count);
        if (out_.size() < kBlockBytes)
            return true;
        return handOver();
    }

    bool handOver() {
        if (out_.empty())
            return true;
        std::vector<std::uint8_t> block;
        block.reserve(kBlockBytes + kStoredBytes + 64);
        block.swap(out_);
        return sink_.deliver(std::move(block));
    }

    // The end of the source: what is left goes over; a failed read breaks.
    bool finish() { return handOver() && !failed_; }

    bool copyThrough(std::uint64_t count) {
        while (count > 0) {
            if (at_ == end_ && !refill())
                return finish();
            const std::size_t n = std::size_t(std::min<std::uint64_t>(count, end_ - at_));
            if (!emit(input_.data() + at_, n))
                return false;
            at_ += n;
            count -= n;
        }
        return true;
    }

    bool copyRest() {
        while (at_ < end_ || refill()) {
            if (!emit(input_.data() + at_, end_ - at_))
                return false;
            at_ = end_;
        }
        return finish();
    }

    // One IDAT chunk carrying `count` raw bytes as a stored block; the
    // first also carries the zlib header, the last the Adler-32 trailer.
    bool emitStored(const std::uint8_t* raw, std::size_t count, bool last, std::uint32_t adler) {
        chunk_.clear();
        putBe32(chunk_, 0);  // the length, filled in below
        chunk_.insert(chunk_.end(), {'I', 'D', 'A', 'T'});
        if (!zlibHeaderSent_) {
            chunk_.insert(chunk_.end(), {0x78, 0x01});
            zlibHeaderSent_ = true;
        }
        // The block's header: final-block bit, stored type, then LEN and its complement.
        const std::uint16_t len = std::uint16_t(count);
        const std::uint16_t nlen = std::uint16_t(~len);
        chunk_.insert(chunk_.end(), {std::uint8_t(last ? 1 : 0), std::uint8_t(len), std::uint8_t(len >> 8),
                                     std::uint8_t(nlen), std::uint8_t(nlen >> 8)});
        chunk_.insert(chunk_.end(), raw, raw + count);
        if (last)
            putBe32(chunk_, adler);
        const std::uint32_t length = std::uint32_t(chunk_.size() - 8);
        for (int i = 0; i < 4; ++i)
            chunk_[std::size_t(i)] = std::uint8_t(length >> (24 - 8 * i));
        putBe32(chunk_, std::uint32_t(crc32(0, chunk_.data() + 4, uInt(chunk_.size() - 4))));
        return emit(chunk_.data(), chunk_.size());
    }

    // Inflates the run of IDAT chunks that starts with one of `length`
    // bytes (its header read) and sends the rows' bytes on in stored
    // blocks. Leaves the header of the chunk after the run in `header`
    // (`held`). False for damaged image data: a CRC that does not match,
    // a stream that does not inflate, or fewer bytes than the rows need.
    bool reframeImage(std::uint32_t length, std::uint64_t expected, std::uint8_t* header, bool& held) {
        z_stream z{};
        if (inflateInit(&z) != Z_OK)
            return false;
        struct End {
            z_stream& z;
            ~End() { inflateEnd(&z); }
        } end{z};
#ifdef PNG_IGNORE_ADLER32
        // The imaging library's decoder leaves the Adler-32 unchecked (the
        // chunk CRCs cover the data), so a file whose trailer is wrong
        // decodes as before; the trailer sent is then never read.
        inflateValidate(&z, 0);
#endif
        std::vector<std::uint8_t> raw(kStoredBytes);
        std::size_t filled = 0;
        std::uint64_t sent = 0;
        bool inflated = false;  // the stream ended, or every row's byte came
        std::size_t tail = 0;   // bytes of a last, partial chunk header
        for (;;) {
            std::uint32_t crc = std::uint32_t(crc32(0, header + 4, 4));
            std::uint64_t left = length;
            while (left > 0) {
                if (at_ == end_ && !refill())
                    return false;
                const std::size_t n = std::size_t(std::min<std::uint64_t>(left, end_ - at_));
                const std::uint8_t* data = input_.data() + at_;
                crc = std::uint32_t(crc32(crc, data, uInt(n)));
                z.next_in = const_cast<Bytef*>(data);
                z.avail_in = uInt(n);
                while (!inflated && z.avail_in > 0) {
                    if (filled == raw.size()) {
                        if (!emitStored(raw.data(), filled, false, 0))
                            return false;
                        sent += filled;
                        filled = 0;
                    }
                    const std::uint64_t room = expected - sent - filled;
                    if (room == 0) {
                        inflated = true;  // more than the rows need: the rest is not read
                        break;
                    }
                    z.next_out = raw.data() + filled;
                    z.avail_out = uInt(std::min<std::uint64_t>(raw.size() - filled, room));
                    const int result = inflate(&z, Z_NO_FLUSH);
                    filled = std::size_t(z.next_out - raw.data());
                    if (result == Z_STREAM_END)
                        inflated = true;
                    else if (result == Z_BUF_ERROR)
                        break;  // wants more input
                    else if (result != Z_OK)
                        return false;
                }
                at_ += n;
                left -= n;
            }
            std::uint8_t stored[4];
            if (take(stored, sizeof stored) < sizeof stored || be32(stored) != crc)
                return false;
            tail = take(header, 8);
            if (tail < 8) {
                if (failed_)
                    return false;
                // The file ends after the image data: the rest is the decoder's to judge.
                break;
            }
            tail = 0;
            length = be32(header);
            if (!isType(header, "IDAT") || length > kMaxChunkLength) {
                held = true;
                break;
            }
        }
        if (sent + filled != expected)
            return false;
        return emitStored(raw.data(), filled, true, std::uint32_t(z.adler)) && emit(header, tail);
    }

    Tessa::DataStreamInterface& source_;
    IdatAhead& sink_;
    std::vector<std::uint8_t> input_;
    std::size_t at_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
    bool failed_ = false;
    std::vector<std::uint8_t> out_;
    std::vector<std::uint8_t> chunk_;
    bool zlibHeaderSent_ = false;
};

}  // namespace

bool WorthInflatingAhead(const std::uint8_t* head, std::size_t size) {
    return size >= kPngHeadBytes && std::memcmp(head, kSignature, sizeof kSignature) == 0 && be32(head + 8) == 13 &&
           isType(head + 8, "IHDR") && rawImageBytes(head + 16) >= kWorthwhileImageBytes;
}

IdatAhead::IdatAhead(Tessa::DataStreamInterface& source) : source_(source) { start(); }

IdatAhead::~IdatAhead() { stop(); }

void IdatAhead::start() {
    blocks_.clear();
    offset_ = 0;
    ended_ = broken_ = stopping_ = false;
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // No thread to be had: the stream ends as broken, and the picture
        // counts as undecodable.
        ended_ = broken_ = true;
    }
}

void IdatAhead::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void IdatAhead::run() {
    bool whole = false;
    try {
        whole = Reframer(source_, *this).run();
    } catch (...) {
        whole = false;  // out of memory
    }
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    broken_ = !whole;
    changed_.notify_all();
}

bool IdatAhead::deliver(std::vector<std::uint8_t>&& block) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return stopping_ || blocks_.size() < kHeldBlocks; });
    if (stopping_)
        return false;
    blocks_.push_back(std::move(block));
    changed_.notify_all();
    return true;
}

void IdatAhead::read(std::int32_t count, void* buffer, std::int32_t& bytesRead) {
    const std::size_t wanted = buffer && count > 0 ? std::size_t(count) : 0;
    bytesRead = 0;
    if (wanted == 0)
        return;
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return ended_ || !blocks_.empty(); });
    if (blocks_.empty()) {
        bytesRead = broken_ ? -1 : 0;
        return;
    }
    const std::vector<std::uint8_t>& front = blocks_.front();
    const std::size_t n = std::min(wanted, front.size() - offset_);
    std::memcpy(buffer, front.data() + offset_, n);
    offset_ += n;
    if (offset_ == front.size()) {
        blocks_.pop_front();
        offset_ = 0;
        changed_.notify_all();
    }
    bytesRead = std::int32_t(n);
}

bool IdatAhead::write(std::int32_t, const void*) { return false; }

bool IdatAhead::setMode(std::int32_t mode) { return mode == kReading; }

bool IdatAhead::rewind() {
    stop();
    if (!source_.rewind())
        return false;
    start();
    return true;
}

void IdatAhead::close() {}

}  // namespace ZELThumbnail
