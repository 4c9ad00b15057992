/*
 * Turns a thumbnail request into bytes and back: a fixed header, then the path with no terminator.
 * EncodeRequest copies the fields into RequestHeader; DecodeRequest checks the length and the enum
 * values before it writes to the request, so a refused message leaves the request as it was.
 */
#include "zelthumbnail/request.h"

#include <cstring>

namespace ZELThumbnail {

namespace {

// Fixed-width fields in this machine's byte order: the bytes cross to a
// copy of the same program, never to a file.
struct RequestHeader {
    std::uint32_t pathBytes;
    std::int32_t boxWidth;
    std::int32_t boxHeight;
    std::uint8_t source;
    std::uint8_t layout;
    std::uint8_t decode;
    // Fills the four single bytes up to a word, so the 64-bit fields start at offset 16 without
    // padding.
    std::uint8_t unused;
    std::uint64_t maxDecodedBytes;
    std::uint64_t maxResourceBytes;
    std::int64_t timeLimitMs;
};

}  // namespace

std::vector<std::uint8_t> EncodeRequest(const ThumbnailRequest& request) {
    // The braces zero the header, so unused goes out as 0.
    RequestHeader header{};
    header.pathBytes = std::uint32_t(request.path.size());
    header.boxWidth = request.boxWidth;
    header.boxHeight = request.boxHeight;
    header.source = std::uint8_t(request.source);
    header.layout = std::uint8_t(request.layout);
    header.decode = std::uint8_t(request.decode);
    header.maxDecodedBytes = request.limits.maxDecodedBytes;
    header.maxResourceBytes = request.limits.maxResourceBytes;
    header.timeLimitMs = request.limits.timeLimit.count();
    std::vector<std::uint8_t> bytes(sizeof header + request.path.size());
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data() + sizeof header, request.path.data(), request.path.size());
    return bytes;
}

bool DecodeRequest(const std::vector<std::uint8_t>& bytes, ThumbnailRequest& request) {
    RequestHeader header;
    if (bytes.size() < sizeof header)
        return false;
    std::memcpy(&header, bytes.data(), sizeof header);
    // The size check above keeps this subtraction from wrapping. The path must fill the rest
    // exactly: after a header of 40 bytes, pathBytes of 5 needs 45 bytes in all. The enum bounds
    // must grow along with the enums.
    if (bytes.size() - sizeof header != header.pathBytes || header.source > 1 || header.layout > 2 ||
        header.decode > 1)
        return false;
    request.path.assign(reinterpret_cast<const char*>(bytes.data() + sizeof header), header.pathBytes);
    request.boxWidth = header.boxWidth;
    request.boxHeight = header.boxHeight;
    request.source = ThumbnailSource(header.source);
    request.layout = ThumbnailLayout(header.layout);
    request.decode = ThumbnailDecode(header.decode);
    request.limits.maxDecodedBytes = header.maxDecodedBytes;
    request.limits.maxResourceBytes = header.maxResourceBytes;
    request.limits.timeLimit = std::chrono::milliseconds(header.timeLimitMs);
    return true;
}

}  // namespace ZELThumbnail
