#pragma once

#include "zelcore/ZELCoreExport.h"

#include <cstddef>

#include "zelcore/ZELCoreMemory.h"
#include "zelcore/ZELOutputStream.h"

namespace ZELCore {

// The shared part of the two encoding streams: a next stream to pass the
// encoded bytes to and a scratch buffer kept between writes.
class ZELCORE_EXPORT ZELEncodingStreamBase : public ZELOutputStream, public ZELCoreMemory {
public:
    ZELEncodingStreamBase(const ZELEncodingStreamBase&) = delete;
    ZELEncodingStreamBase& operator=(const ZELEncodingStreamBase&) = delete;
    ~ZELEncodingStreamBase() override;

    // Re-targets the stream; an owned previous target is deleted and the
    // byte total starts again.
    void attach(ZELOutputStream* next, bool owns);
    void flush() override;
    // Encoded bytes passed on since construction or the last attach.
    uint64_t total() const { return m_total; }

protected:
    ZELEncodingStreamBase(ZELOutputStream* next, bool ownsNext, const char* flushName);

    ZELOutputStream* requireNext(const char* function) const;
    // Makes the scratch buffer at least `needed` bytes long and zeroes it.
    unsigned char* scratch(size_t needed, const char* function);
    uint32_t passOn(size_t count);

private:
    ZELOutputStream* m_next;
    bool m_ownsNext;
    uint64_t m_total = 0;
    unsigned char* m_scratch = nullptr;
    size_t m_scratchSize = 0;
    const char* m_flushName;
};

// Encodes wide characters (2 bytes each) as UTF-8.
class ZELCORE_EXPORT ZELUTF8EncodingOutputStream : public ZELEncodingStreamBase {
public:
    ZELUTF8EncodingOutputStream(ZELOutputStream* next, bool ownsNext);
    uint32_t write(const void* buffer, uint32_t bytes) override;
};

// Escapes text for XML: wide text (ending with a 0 character) when
// `wideInput` is set, single bytes otherwise.
class ZELCORE_EXPORT ZELXMLEncodingOutputStream : public ZELEncodingStreamBase {
public:
    ZELXMLEncodingOutputStream(ZELOutputStream* next, bool ownsNext, bool wideInput);
    uint32_t write(const void* buffer, uint32_t bytes) override;

private:
    bool m_wideInput;
};

} // namespace ZELCore
