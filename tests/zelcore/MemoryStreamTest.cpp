/*
 * Exercises the in-memory output buffer, the input stream that reports and copies its reads, and
 * the UTF-8 and XML encoders. Recording doubles keep the bytes and flush counts that reach them
 * and can set a flag when destroyed, so both content and ownership can be checked. The first bool
 * after a stream pointer says whether the wrapper deletes that stream. Bytes held in the buffer
 * reach its next stream only through a spill or a flush, so the order of calls matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "ExpectZELThrow.h"
#include "StreamDoubles.h"
#include "zelcore/ZELBufferOutputStream.h"
#include "zelcore/ZELEncodingOutputStream.h"
#include "zelcore/ZELMonitoredInputStream.h"

using namespace ZELCore;

namespace {

// The length is passed explicitly because the buffer's content has no terminator to rely on.
std::string held(ZELBufferOutputStream& s) {
    return std::string(reinterpret_cast<const char*>(s.data()), s.bytes());
}

class RecordingMonitor : public ZELInputStreamMonitor {
public:
    // The flag belongs to the test and must outlive the monitor, whose destructor writes to it.
    explicit RecordingMonitor(bool* destroyed) : m_destroyed(destroyed) {}
    ~RecordingMonitor() override { *m_destroyed = true; }
    // Keeps just the bytes that were read, as the buffer may be larger than what arrived.
    void notify(const void* buffer, uint32_t requested, uint32_t read) override {
        seen.append(static_cast<const char*>(buffer), read);
        lastRequested = requested;
    }
    std::string seen;
    uint32_t lastRequested = 0;

private:
    bool* m_destroyed;
};

} // namespace

TEST(ZELBufferOutputStream, GrowsByDoublingWithoutANextStream) {
    ZELBufferOutputStream s(nullptr, false, 4);
    s.write("abc", 3);
    EXPECT_EQ(s.capacity(), 4u);
    // Six bytes do not fit in 4, and 2 * (3 + 3) = 12 beats 2 * 4 = 8, so the capacity becomes 12.
    s.write("def", 3);
    EXPECT_EQ(s.capacity(), 12u);
    EXPECT_EQ(held(s), "abcdef");
    s.write("0123456789", 10); // 2 * (6 + 10) beats 2 * 12
    EXPECT_EQ(s.capacity(), 32u);
    EXPECT_EQ(held(s), "abcdef0123456789");
    s.flush(); // nowhere to go: keeps its bytes
    EXPECT_EQ(s.bytes(), 16u);
}

TEST(ZELBufferOutputStream, SpillsToTheNextStreamInsteadOfGrowing) {
    auto* next = new RecordingOutputStream;
    ZELBufferOutputStream s(next, true, 4);
    s.write("abc", 3);
    // Three held and three new bytes exceed 4, so "abc" moves on and "def" takes its place without
    // any growth.
    s.write("def", 3);
    EXPECT_EQ(next->data, "abc");
    EXPECT_EQ(held(s), "def");
    EXPECT_EQ(s.capacity(), 4u);
    s.write("0123456789", 10); // larger than the whole buffer: spill, then grow
    EXPECT_EQ(next->data, "abcdef");
    EXPECT_EQ(held(s), "0123456789");
    s.flush();
    EXPECT_EQ(next->data, "abcdef0123456789");
    // The two spills passed bytes on without flushing the next stream, so the explicit flush is
    // the only one it sees.
    EXPECT_EQ(next->flushes, 1);
    EXPECT_EQ(s.bytes(), 0u);
}

TEST(ZELBufferOutputStream, CopiesItsBytesOut) {
    ZELBufferOutputStream s(nullptr, false, 8);
    // Starts as a non-null dummy, so the check proves that an empty buffer sets the pointer to
    // null and does not merely leave it alone.
    unsigned char* copy = reinterpret_cast<unsigned char*>(1);
    EXPECT_EQ(s.buffer(&copy), 0u);
    EXPECT_EQ(copy, nullptr);
    EXPECT_ZEL_THROW(s.buffer(nullptr), ZELInvalidArgumentException, u"No buffer provided",
                     "ZELCore::ZELBufferOutputStream::buffer");
    s.write("xyz", 3);
    EXPECT_EQ(s.buffer(&copy), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(copy), 3), "xyz");
    // buffer() hands out a separate array, which the caller must free with delete[].
    delete[] copy;
}

TEST(ZELBufferOutputStream, LimitsAndCallerBuffers) {
    ZELBufferOutputStream limited(nullptr, false, 4);
    limited.setMaximumCapacity(8);
    // This fills the buffer exactly. By the growth rule above, one more byte asks for 2 * (4 + 1)
    // = 10, which is over the limit of 8, so the next write throws although 5 bytes would fit. The
    // bytes already held survive the failure.
    limited.write("abcd", 4);
    EXPECT_ZEL_THROW(limited.write("e", 1), ZELIOException,
                     u"Cannot resize stream buffer - exceeded requested maximum",
                     "ZELCore::ZELBufferOutputStream::write");
    EXPECT_EQ(held(limited), "abcd");

    // With no capacity and no next stream there is nothing to write into until the caller supplies
    // a buffer.
    ZELBufferOutputStream external(nullptr, false, 0);
    EXPECT_ZEL_THROW(external.write("a", 1), ZELNullPointerException, u"No buffer provided",
                     "ZELCore::ZELBufferOutputStream::write");
    unsigned char room[4];
    external.useExternalBuffer(room, sizeof room);
    EXPECT_EQ(external.write("abc", 3), 3u);
    // One byte of room is left, so the write takes "d" and returns 1. An exception comes only when
    // nothing fits, so callers must check the returned count.
    EXPECT_EQ(external.write("def", 3), 1u);
    EXPECT_ZEL_THROW(external.write("g", 1), ZELIOException, u"Buffer full",
                     "ZELCore::ZELBufferOutputStream::write");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(room), 4), "abcd");
}

TEST(ZELMonitoredInputStream, TellsTheMonitorAndCopiesEveryRead) {
    bool innerGone = false, monitorGone = false, copyGone = false;
    auto* copy = new RecordingOutputStream(&copyGone);
    auto* monitor = new RecordingMonitor(&monitorGone);
    {
        ZELMonitoredInputStream s(new TextInputStream("hello world", &innerGone), true);
        s.setMonitor(monitor, true);
        s.setOutput(copy, true);
        char buffer[16];
        EXPECT_EQ(s.read(buffer, 5), 5u);
        EXPECT_EQ(s.available(), 6u);
        EXPECT_EQ(s.read(buffer, 16), 6u);
        EXPECT_EQ(s.read(buffer, 16), 0u);
        // These checks belong inside the block, because the stream deletes the monitor and the
        // copy when it goes out of scope.
        EXPECT_EQ(monitor->seen, "hello world");
        EXPECT_EQ(monitor->lastRequested, 16u);
        EXPECT_EQ(copy->data, "hello world");
        // One flush for each read, including the last one, which returned no bytes.
        EXPECT_EQ(copy->flushes, 3);
    }
    EXPECT_TRUE(innerGone);
    EXPECT_TRUE(monitorGone);
    EXPECT_TRUE(copyGone);

    ZELMonitoredInputStream empty(nullptr, false);
    char b[1];
    EXPECT_ZEL_THROW(empty.read(b, 1), ZELNullPointerException, u"No underlying input stream",
                     "ZELCore::ZELMonitoredInputStream::read");
}

TEST(ZELMonitoredInputStream, KeepsWhatItDoesNotOwn) {
    bool copyGone = false, innerGone = false;
    RecordingOutputStream copy(&copyGone);
    TextInputStream inner("abc", &innerGone);
    {
        // The inner block destroys the wrapper before the flags are checked. Both doubles are
        // local variables, so deleting them from the wrapper would be an error.
        ZELMonitoredInputStream s(&inner, false);
        s.setOutput(&copy, false);
        char b[3];
        s.read(b, 3);
    }
    EXPECT_FALSE(copyGone);
    EXPECT_FALSE(innerGone);
    EXPECT_EQ(copy.data, "abc");
}

TEST(ZELEncodingStreams, XMLThenUTF8ChainProducesEscapedUTF8) {
    auto* sink = new RecordingOutputStream;
    auto* utf8 = new ZELUTF8EncodingOutputStream(sink, true);
    // Data runs from the XML encoder through the UTF-8 encoder to the sink. Each owns the one
    // after it, so destroying xml releases the whole chain.
    ZELXMLEncodingOutputStream xml(utf8, true, true);
    const char16_t text[] = u"a<\u00E9\u20AC&\n";
    // The size is in bytes and takes in the terminating zero unit, which leaves no trace in the
    // output.
    xml.write(text, sizeof text);
    xml.write(text, sizeof text); // the scratch buffer is reused
    xml.flush();
    const std::string once = "a&lt;\xC3\xA9\xE2\x82\xAC&amp;&#x0A;";
    EXPECT_EQ(sink->data, once + once);
    EXPECT_EQ(sink->flushes, 1);
    // The total counts bytes after encoding: 1 + 4 + 2 + 3 + 5 + 6 = 21 for each write, 42 in all.
    EXPECT_EQ(utf8->total(), 2 * once.size());
}

TEST(ZELEncodingStreams, NarrowXMLAndRetargeting) {
    bool firstGone = false;
    ZELXMLEncodingOutputStream xml(new RecordingOutputStream(&firstGone), true, false);
    xml.write("x>y", 3);
    // Three characters go in and "x&gt;y" comes out, so the total is 6.
    EXPECT_EQ(xml.total(), 6u);
    RecordingOutputStream second;
    // Attaching a new target deletes the owned old one and restarts the total at zero.
    xml.attach(&second, false);
    EXPECT_TRUE(firstGone);
    EXPECT_EQ(xml.total(), 0u);
    // The explicit length keeps the zero byte in the input, and the encoder drops it from the
    // output. The temporary string lives until the call has returned.
    xml.write(std::string("a\0b", 3).c_str(), 3);
    EXPECT_EQ(second.data, "ab");
}

TEST(ZELEncodingStreams, RefuseToWorkWithoutATarget) {
    ZELUTF8EncodingOutputStream utf8(nullptr, false);
    EXPECT_ZEL_THROW(utf8.write(u"a", 2), ZELNullPointerException, u"No stream to write to",
                     "ZELCore::ZELUTF8EncodingOutputStream::write");
    EXPECT_ZEL_THROW(utf8.flush(), ZELNullPointerException, u"No stream to flush",
                     "ZELCore::ZELUTF8EncodingOutputStream::flush");
    ZELXMLEncodingOutputStream xml(nullptr, false, true);
    EXPECT_ZEL_THROW(xml.write(u"a", 2), ZELNullPointerException, u"No stream to write to",
                     "ZELCore::ZELXMLEncodingOutputStream::write");
    EXPECT_ZEL_THROW(xml.flush(), ZELNullPointerException, u"No stream to flush",
                     "ZELCore::ZELXMLEncodingOutputStream::flush");
}
