/*
 * Runs the thumbnail reader in a contained run and carries the picture back as bytes.
 * MakeThumbnail encodes the request and starts the run; inside it, ServeThumbnailRequest decodes
 * the request, calls ReadThumbnail and writes a size header followed by the pixels. Back in the
 * caller, receivePicture checks those bytes before it builds a Picture. An empty answer means no
 * usable thumbnail.
 */
#include "zelthumbnail/road.h"

#include "zelplatform/contained_run.h"
#include "zelplatform/files.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace ZELThumbnail {

namespace {

// Room for the libraries' own buffers and a thread beside the decoded copies.
constexpr std::uint64_t kWorkingRoomBytes = 512ull << 20;

// Sent as raw memory, so both ends must agree on its layout and byte order.
struct PictureHeader {
    std::int32_t width;
    std::int32_t height;
};

bool sendPicture(const Picture& picture, const zelplatform::ContainedWriter& write) {
    const PictureHeader header{picture.width, picture.height};
    return write(&header, sizeof header) && write(picture.rgb.data(), picture.rgb.size());
}

std::optional<Picture> receivePicture(const std::vector<std::uint8_t>& bytes) {
    PictureHeader header;
    if (bytes.size() < sizeof header)
        return std::nullopt;
    std::memcpy(&header, bytes.data(), sizeof header);
    // The pixel bytes must match the size exactly: 256 x 256 needs 196608 after the header. Two
    // positive 32-bit sides times 3 still fit in 64 unsigned bits.
    if (header.width < 1 || header.height < 1 ||
        std::uint64_t(header.width) * std::uint64_t(header.height) * 3 != bytes.size() - sizeof header)
        return std::nullopt;
    Picture picture;
    picture.width = header.width;
    picture.height = header.height;
    picture.rgb.assign(bytes.begin() + sizeof header, bytes.end());
    return picture;
}

// Owns one temporary file for its lifetime. An empty path means none could be made, so users test
// it first. Copying is barred because two owners would remove the same file.
class ScratchFile {
public:
    ScratchFile() : path_(zelplatform::createTemporaryFile("TempZELThumbnail")) {}
    ~ScratchFile() {
        if (!path_.empty())
            zelplatform::removeFile(path_);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

// The contained side: the request from its bytes, the finished picture
// (or nothing, for no usable thumbnail) as the answer.
bool ServeThumbnailRequest(const std::vector<std::uint8_t>& bytes, const std::string& scratchFile,
                           const zelplatform::ContainedWriter& write) {
    ThumbnailRequest request;
    if (!DecodeRequest(bytes, request))
        return false;
    const std::optional<Picture> picture = ReadThumbnail(request, scratchFile);
    // Having no picture is still success: nothing is written, and MakeThumbnail reads the empty
    // output as no thumbnail.
    return !picture || sendPicture(*picture, write);
}

bool ServeThumbnailRequest(const std::vector<std::uint8_t>& bytes, const zelplatform::ContainedWriter& write) {
    const ScratchFile scratch;
    return !scratch.path().empty() && ServeThumbnailRequest(bytes, scratch.path(), write);
}

std::optional<Picture> MakeThumbnail(const ThumbnailRequest& request) {
    try {
        // Only regular files are read: a directory or a pipe would only
        // cost the whole time limit.
        std::error_code error;
        if (!std::filesystem::is_regular_file(std::filesystem::u8path(request.path), error))
            return std::nullopt;
        // Made on the caller's side, so its destructor removes the file even when the contained
        // run crashes or is ended.
        const ScratchFile scratch;
        if (scratch.path().empty())
            return std::nullopt;
        // The output limit is exactly the largest answer sendPicture may need, and the memory
        // limit adds the finished picture and working room to the decode bound.
        const zelplatform::ContainedResult result = zelplatform::runContainedRequest(
            EncodeRequest(request),
            [&](const std::vector<std::uint8_t>& bytes, const zelplatform::ContainedWriter& write) {
                return ServeThumbnailRequest(bytes, scratch.path(), write);
            },
            request.limits.timeLimit, sizeof(PictureHeader) + kMaxPictureBytes,
            request.limits.maxDecodedBytes + kMaxPictureBytes + kWorkingRoomBytes);
        if (result.outcome != zelplatform::ContainedOutcome::Finished || result.output.empty())
            return std::nullopt;
        return receivePicture(result.output);
    } catch (...) {
        return std::nullopt;  // out of memory while starting the run
    }
}

}  // namespace ZELThumbnail
