// The adapter from library input streams to positioned reads: streams seek
// with 32-bit offsets, so positions past 2 GiB are reached in steps.

#include "zelcore/ZELInputStream.h"
#include "zelcore/zip/StreamByteIO.h"

#include <gtest/gtest.h>
#include <vector>

using namespace ZELCore;

namespace {

// A 5 GiB stream whose byte at position p is p mod 251; it keeps no data.
class HugeStream : public ZELInputStream {
public:
    static constexpr uint64_t kSize = 5ull << 30;

    uint32_t available() override { return 0; }
    uint32_t read(void* buffer, uint32_t bytes) override
    {
        auto* out = static_cast<uint8_t*>(buffer);
        uint32_t n = 0;
        for (; n < bytes && position_ < kSize; ++n, ++position_)
            out[n] = uint8_t(position_ % 251);
        return n;
    }
    int64_t seek(int origin, int32_t offset) override
    {
        const int64_t before = int64_t(position_);
        const int64_t base = origin == ZELSeekSet ? 0 : origin == ZELSeekCurrent ? before : int64_t(kSize);
        position_ = uint64_t(base + offset);
        return before;
    }

private:
    uint64_t position_ = 0;
};

} // namespace

TEST(ZipStreamSource, ReachesPositionsBeyondTwoGigabytes)
{
    HugeStream stream;
    zip::StreamSource source(stream);
    EXPECT_EQ(source.size(), HugeStream::kSize);
    for (uint64_t at : {uint64_t(0), uint64_t(INT32_MAX) - 2, uint64_t(3) << 30, HugeStream::kSize - 4}) {
        SCOPED_TRACE(at);
        std::vector<uint8_t> buf(8, 0xEE);
        const size_t n = source.readAt(at, buf.data(), buf.size());
        ASSERT_EQ(n, std::min<uint64_t>(8, HugeStream::kSize - at));
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(buf[i], uint8_t((at + i) % 251));
    }
    EXPECT_EQ(source.readAt(HugeStream::kSize, nullptr, 0), 0u);
}
