#pragma once

#include "tessa/codec/data_stream.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace ZELThumbnail {

// The bytes of a PNG's signature and header chunk.
constexpr std::size_t kPngHeadBytes = 8 + 8 + 13 + 4;

// Whether the PNG that starts with `head` (kPngHeadBytes of it) has image
// data enough for IdatAhead's thread to pay: a small picture decodes
// sooner without one.
bool WorthInflatingAhead(const std::uint8_t* head, std::size_t size);

// A PNG stream whose image data is inflated ahead, on a thread of its own,
// while the PNG decoder reads it: the decoder's own inflate and its row
// reconstruction then no longer take turns on one thread. The image data
// of a non-interlaced PNG reaches the decoder as the same bytes in stored
// (uncompressed) deflate blocks, in IDAT chunks with their own CRC; every
// other chunk passes unchanged. The thread checks the CRC of each IDAT
// chunk it inflates and the inflated length against the header, and ends
// the stream as broken for damaged image data, so that the decoder fails
// as it would have. Anything else (interlaced, unusual or damaged
// headers) passes through unchanged, for the decoder to judge. At most a
// few blocks are held between the two threads.
class IdatAhead : public Tessa::DataStreamInterface {
public:
    // Starts reading `source` (borrowed for the lifetime of this stream).
    explicit IdatAhead(Tessa::DataStreamInterface& source);
    // Stops the thread and waits for it.
    ~IdatAhead() override;
    IdatAhead(const IdatAhead&) = delete;
    IdatAhead& operator=(const IdatAhead&) = delete;

    void read(std::int32_t count, void* buffer, std::int32_t& bytesRead) override;
    bool write(std::int32_t count, const void* buffer) override;
    bool setMode(std::int32_t mode) override;
    // Starts over from the source's start.
    bool rewind() override;
    void close() override;

    // For the thread's reading code: hands one finished block over, waiting
    // while the hand-over is full. False once the reader has gone.
    bool deliver(std::vector<std::uint8_t>&& block);

private:
    void start();
    void stop();
    void run();

    Tessa::DataStreamInterface& source_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<std::uint8_t>> blocks_;  // guarded by mutex_
    bool ended_ = false;
    bool broken_ = false;
    bool stopping_ = false;
    std::size_t offset_ = 0;  // the reader's, into blocks_.front()
    std::thread thread_;
};

}  // namespace ZELThumbnail
