/*
 * Supplies in-memory streams for tests, so they can check what was written, feed in a fixed text
 * and notice when a stream is deleted. The output side appends to a public string and counts
 * calls, while the input side hands out its text from a moving position. Both take an optional
 * flag pointer, which must outlive the stream because the destructor writes through it.
 */
#pragma once

#include <string>

#include "zelcore/ZELInputStream.h"
#include "zelcore/ZELOutputStream.h"

// Output stream that records what it gets; sets *destroyed when deleted.
class RecordingOutputStream : public ZELCore::ZELOutputStream {
public:
    explicit RecordingOutputStream(bool* destroyed = nullptr) : m_destroyed(destroyed) {}
    ~RecordingOutputStream() override {
        if (m_destroyed)
            *m_destroyed = true;
    }
    void flush() override { ++flushes; }
    uint32_t write(const void* buffer, uint32_t bytes) override {
        data.append(static_cast<const char*>(buffer), bytes);
        ++writes;
        return bytes;
    }

    std::string data;
    int writes = 0;
    int flushes = 0;

private:
    bool* m_destroyed;
};

// Input stream over a fixed text; sets *destroyed when deleted.
class TextInputStream : public ZELCore::ZELInputStream {
public:
    explicit TextInputStream(std::string text, bool* destroyed = nullptr)
        : m_text(std::move(text)), m_destroyed(destroyed) {}
    ~TextInputStream() override {
        if (m_destroyed)
            *m_destroyed = true;
    }
    uint32_t available() override { return uint32_t(m_text.size() - m_pos); }
    uint32_t read(void* buffer, uint32_t bytes) override {
        // Clamped to what is left: with 5 bytes remaining, a request for 8 copies 5, and the next
        // one returns 0.
        uint32_t n = bytes < available() ? bytes : available();
        m_text.copy(static_cast<char*>(buffer), n, m_pos);
        m_pos += n;
        return n;
    }
    // The origin is ignored, so offset counts from the start of the text. It must lie within the
    // text, because available() subtracts it from the size.
    int64_t seek(int, int32_t offset) override {
        int64_t before = int64_t(m_pos);
        m_pos = size_t(offset);
        return before;
    }

private:
    std::string m_text;
    size_t m_pos = 0;
    bool* m_destroyed;
};
