/*
 * Checks InflateAhead, which takes a resource stream and a bound on its size and serves the bytes
 * to a decoder. A decoder sees trouble as a read of -1, while finish() tells the caller what
 * happened: complete, broken off, too large, or the stream's own exception thrown again. The fake
 * resource below plays each of these cases.
 */
#include "../../thumbnail/src/inflate_ahead.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace ZELThumbnail {
namespace {

// A resource stream that hands out `bytes` in small pieces, and then
// misbehaves as asked: reports bytes it never delivers, or throws.
class Resource : public ZELCore::ZELInputStream {
public:
    // Stalling means that 7 bytes are still announced once all are delivered. Throwing starts
    // after the first piece. Understating announces 1 byte for as long as any are left.
    enum class Fault { kNone, kStallsBeforeTheEnd, kThrows, kUnderstatesItsSize };
    Resource(std::vector<std::uint8_t> bytes, Fault fault) : bytes_(std::move(bytes)), fault_(fault) {}

    std::uint32_t available() override {
        const std::uint32_t left = std::uint32_t(bytes_.size() - at_);
        if (fault_ == Fault::kUnderstatesItsSize)
            return left > 0 ? 1 : 0;
        return fault_ == Fault::kStallsBeforeTheEnd && left == 0 ? 7 : left;
    }
    std::uint32_t read(void* buffer, std::uint32_t size) override {
        // The first read succeeds, so the exception comes when some bytes have already been taken.
        if (fault_ == Fault::kThrows && at_ > 0)
            throw std::runtime_error("damaged entry");
        // At most 1000 bytes a call, so a resource of 50000 takes at least 50 reads.
        const std::uint32_t n = std::min<std::uint32_t>({size, 1000, std::uint32_t(bytes_.size() - at_)});
        std::copy_n(bytes_.data() + at_, n, static_cast<std::uint8_t*>(buffer));
        at_ += n;
        return n;
    }
    // The resource cannot be rewound, so a second pass over the entry has to come from bytes that
    // the entry kept.
    std::int64_t seek(int, std::int32_t) override { return -1; }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t at_ = 0;
    Fault fault_;
};

std::vector<std::uint8_t> Counting(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    // 31 is odd, so any 256 bytes in a row all differ and a slipped position shows up.
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = std::uint8_t(i * 31);
    return bytes;
}

// Everything the decoder reads through the stream interface.
std::vector<std::uint8_t> ReadAll(InflateAhead& entry, bool& failed) {
    std::vector<std::uint8_t> got;
    std::uint8_t chunk[777];
    failed = false;
    for (;;) {
        std::int32_t n = 0;
        entry.read(sizeof chunk, chunk, n);
        if (n < 0)
            failed = true;
        if (n <= 0)
            return got;
        got.insert(got.end(), chunk, chunk + n);
    }
}

TEST(InflateAhead, DeliversTheWholeResourceAgainAfterARewind) {
    const std::vector<std::uint8_t> bytes = Counting(50000);
    Resource resource(bytes, Resource::Fault::kNone);
    InflateAhead entry(resource, 1 << 20);
    std::uint8_t head[8];
    // Peeking must not use up the bytes: the full read after it still starts at the first one.
    ASSERT_EQ(entry.peek(head, sizeof head), sizeof head);
    EXPECT_TRUE(std::equal(head, head + 8, bytes.begin()));
    bool failed = true;
    EXPECT_EQ(ReadAll(entry, failed), bytes);
    EXPECT_FALSE(failed);
    ASSERT_TRUE(entry.rewind());
    EXPECT_EQ(ReadAll(entry, failed), bytes);
    EXPECT_EQ(entry.finish(), InflateAhead::Outcome::kComplete);
    EXPECT_EQ(entry.bytes(), bytes);
}

// The bound is tested by announcement and by delivery. 3000 bytes announced against 2999 are too
// many at once, while the understating resource announces 1 at a time and passes 2500 only through
// what it delivers. An empty resource is complete, not broken.
TEST(InflateAhead, AResourceThatStallsOrPassesTheBoundIsNeverWhole) {
    struct Case {
        const char* what;
        std::size_t size;
        Resource::Fault fault;
        std::uint64_t bound;
        InflateAhead::Outcome outcome;
    } cases[] = {
        {"bytes announced but never delivered", 3000, Resource::Fault::kStallsBeforeTheEnd, 1 << 20,
         InflateAhead::Outcome::kBrokeOff},
        {"announced over the bound", 3000, Resource::Fault::kNone, 2999, InflateAhead::Outcome::kTooLarge},
        {"delivered over the bound", 3000, Resource::Fault::kUnderstatesItsSize, 2500,
         InflateAhead::Outcome::kTooLarge},
        {"empty", 0, Resource::Fault::kNone, 100, InflateAhead::Outcome::kComplete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Resource resource(Counting(c.size), c.fault);
        InflateAhead entry(resource, c.bound);
        std::uint8_t head[8];
        // A peek may give fewer bytes than asked; the empty resource has none to give.
        EXPECT_LE(entry.peek(head, sizeof head), sizeof head);
        bool failed = false;
        const std::vector<std::uint8_t> got = ReadAll(entry, failed);
        EXPECT_EQ(failed, c.outcome != InflateAhead::Outcome::kComplete) << "the decoder sees the failure";
        EXPECT_LE(got.size(), c.size);
        EXPECT_EQ(entry.finish(), c.outcome);
    }
}

TEST(InflateAhead, WhatTheStreamThrowsReachesTheCaller) {
    Resource resource(Counting(5000), Resource::Fault::kThrows);
    InflateAhead entry(resource, 1 << 20);
    bool failed = false;
    // The exception must not escape from here. The reading side sees a failed read, and the
    // exception waits for finish().
    ReadAll(entry, failed);
    EXPECT_TRUE(failed);
    EXPECT_THROW(entry.finish(), std::runtime_error);
}

}  // namespace
}  // namespace ZELThumbnail
