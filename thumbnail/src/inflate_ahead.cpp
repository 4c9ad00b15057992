/*
 * Fills one growing buffer from a resource on a background thread while the decoder reads from it.
 * run() appends chunks under mutex_ and signals grown_; peek() and read() wait on that signal and
 * copy out what has arrived. position_ belongs to the reading side alone, so rewind() moves it
 * without the lock. Once finish() has joined the thread, the results are read without locking.
 */
#include "inflate_ahead.h"

#include <algorithm>
#include <cstring>

namespace ZELThumbnail {

namespace {

constexpr std::uint32_t kChunk = 65536;

}  // namespace

InflateAhead::InflateAhead(ZELCore::ZELInputStream& source, std::uint64_t maxBytes) {
    thread_ = std::thread([this, &source, maxBytes] { run(source, maxBytes); });
}

InflateAhead::~InflateAhead() {
    if (thread_.joinable())
        thread_.join();
}

void InflateAhead::run(ZELCore::ZELInputStream& source, std::uint64_t maxBytes) {
    Outcome outcome = Outcome::kComplete;
    try {
        const std::uint64_t announced = source.available();
        if (announced > maxBytes) {
            outcome = Outcome::kTooLarge;
        } else {
            // The size was checked against the bound before this allocation.
            {
                std::lock_guard<std::mutex> lock(mutex_);
                bytes_.resize(std::size_t(announced));
            }
            // The source is read into a private chunk with the lock free, so the decoder can copy
            // earlier bytes while the next ones inflate.
            std::vector<std::uint8_t> chunk(kChunk);
            while (source.available() > 0) {
                const std::uint32_t n = source.read(chunk.data(), kChunk);
                if (n == 0) {
                    outcome = Outcome::kBrokeOff;
                    break;
                }
                std::lock_guard<std::mutex> lock(mutex_);
                // The source may hold more than it announced, so the bound is checked again per
                // chunk. With a bound of 100000, the first 65536 bytes are kept and a second full
                // chunk, making 131072, is dropped whole.
                if (available_ + n > maxBytes) {
                    outcome = Outcome::kTooLarge;
                    break;
                }
                if (available_ + n > bytes_.size()) {
                    // More than announced: grow, as the copy to a file did.
                    bytes_.resize(available_ + n);
                }
                std::memcpy(bytes_.data() + available_, chunk.data(), n);
                available_ += n;
                grown_.notify_all();
            }
        }
    } catch (...) {
        std::lock_guard<std::mutex> lock(mutex_);
        failure_ = std::current_exception();
        outcome = Outcome::kBrokeOff;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Cuts off announced bytes that never came, so that bytes() holds just what was read.
    bytes_.resize(available_);
    outcome_ = outcome;
    ended_ = true;
    grown_.notify_all();
}

std::size_t InflateAhead::peek(void* buffer, std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    grown_.wait(lock, [&] { return ended_ || available_ >= count; });
    const std::size_t n = std::min(count, available_);
    if (n > 0)
        std::memcpy(buffer, bytes_.data(), n);
    return n;
}

InflateAhead::Outcome InflateAhead::finish() {
    if (thread_.joinable())
        thread_.join();
    // failure_ and outcome_ are read without the lock, which is sound only after the join.
    if (failure_)
        std::rethrow_exception(failure_);
    return outcome_;
}

void InflateAhead::read(std::int32_t count, void* buffer, std::int32_t& bytesRead) {
    bytesRead = 0;
    if (count <= 0 || !buffer)
        return;
    std::unique_lock<std::mutex> lock(mutex_);
    grown_.wait(lock, [&] { return ended_ || available_ > position_; });
    // Bytes that arrived before the break are still handed out; the error shows once they are used
    // up. At the end of a complete resource the answer is 0 bytes instead.
    if (ended_ && outcome_ != Outcome::kComplete && available_ <= position_) {
        bytesRead = -1;  // the resource broke off: the decoder fails
        return;
    }
    const std::size_t n = std::min(std::size_t(count), available_ - position_);
    if (n > 0)
        std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    bytesRead = std::int32_t(n);
}

bool InflateAhead::write(std::int32_t, const void*) { return false; }

bool InflateAhead::setMode(std::int32_t mode) { return mode == kReading; }

bool InflateAhead::rewind() {
    position_ = 0;
    return true;
}

void InflateAhead::close() {}

}  // namespace ZELThumbnail
