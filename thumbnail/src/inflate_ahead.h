#pragma once

#include "tessa/codec/data_stream.h"
#include "zelcore/ZELInputStream.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace ZELThumbnail {

// A package resource read into memory on a thread of its own while a
// decoder reads it as a stream: inflating the archive entry runs ahead of
// decoding instead of before it. Reads wait for bytes not yet inflated.
// The whole resource stays in memory, at most `maxBytes` of it.
class InflateAhead : public Tessa::DataStreamInterface {
public:
    enum class Outcome { kComplete, kBrokeOff, kTooLarge };

    // Starts reading `source` (borrowed until finish() returns).
    InflateAhead(ZELCore::ZELInputStream& source, std::uint64_t maxBytes);
    // Waits for the reading thread.
    ~InflateAhead() override;
    InflateAhead(const InflateAhead&) = delete;
    InflateAhead& operator=(const InflateAhead&) = delete;

    // Waits until `count` bytes are in (or the resource ended) and copies
    // at most that many from the start; the number copied.
    std::size_t peek(void* buffer, std::size_t count);
    // Waits for the whole resource. Rethrows what the package library
    // threw while reading it.
    Outcome finish();
    // Every byte, once finish() answered kComplete.
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

    void read(std::int32_t count, void* buffer, std::int32_t& bytesRead) override;
    bool write(std::int32_t count, const void* buffer) override;
    bool setMode(std::int32_t mode) override;
    bool rewind() override;
    void close() override;

private:
    void run(ZELCore::ZELInputStream& source, std::uint64_t maxBytes);

    std::mutex mutex_;
    std::condition_variable grown_;
    std::vector<std::uint8_t> bytes_;  // guarded by mutex_ while the thread runs
    std::size_t available_ = 0;        // bytes_ filled so far
    bool ended_ = false;
    Outcome outcome_ = Outcome::kComplete;
    std::exception_ptr failure_;
    std::size_t position_ = 0;  // the decoder's
    std::thread thread_;
};

}  // namespace ZELThumbnail
