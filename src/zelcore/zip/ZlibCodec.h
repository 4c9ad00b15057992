#pragma once
// Raw deflate and inflate (no zlib or gzip wrapper, window bits -15) behind
// two small classes that own the compression library's state and turn its
// return codes into ZipError at this one place.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace ZELCore {
namespace zip {

struct CodecStep {
    size_t consumed = 0;
    size_t produced = 0;
    bool streamEnd = false;
};

class Inflater {
public:
    Inflater();
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Inflates from `in` into `out`. A damaged stream throws ZipError
    // (DataError); no progress with a non-empty output means more input is
    // needed.
    CodecStep run(const uint8_t* in, size_t inBytes, uint8_t* out, size_t outBytes);

private:
    struct State;
    std::unique_ptr<State> state_;
};

class Deflater {
public:
    // level 0-9, or -1 for the library's default.
    explicit Deflater(int level);
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Deflates `in` into `out`; with `finish` the stream is being closed and
    // streamEnd reports that everything has been produced.
    CodecStep run(const uint8_t* in, size_t inBytes, uint8_t* out, size_t outBytes, bool finish);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// CRC-32 of a block, continuing from `crc` (0 to start).
uint32_t crc32Update(uint32_t crc, const uint8_t* data, size_t bytes);

} // namespace zip
} // namespace ZELCore
