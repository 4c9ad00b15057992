#include "contained_thumbnail.h"

#include "package_thumbnail.h"
#include "zelshell/thumbnail.h"
#include "zelshell/thumbnail_limits.h"
#include "zelplatform/contained_run.h"
#include "zelplatform/files.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace ZELShell {

namespace {

constexpr std::uint64_t kWorkingRoomBytes = 512ull << 20;

// The picture as it crosses back from the contained run.
struct PictureHeader {
    std::int32_t width;
    std::int32_t height;
    std::uint16_t planes;
    std::uint16_t bitsPerPixel;
};

bool sendPicture(const zelplatform::Bitmap& picture, const zelplatform::ContainedWriter& write) {
    const zelplatform::BitmapFormat format = zelplatform::getBitmapFormat(picture);
    const PictureHeader header{format.width, format.height, format.planes, format.bitsPerPixel};
    const std::vector<std::uint8_t>& bits = zelplatform::bitmapBits(picture);
    return write(&header, sizeof header) && write(bits.data(), bits.size());
}

zelplatform::BitmapPtr receivePicture(const std::vector<std::uint8_t>& bytes) {
    PictureHeader header;
    if (bytes.size() < sizeof header)
        return nullptr;
    std::memcpy(&header, bytes.data(), sizeof header);
    // createBitmap checks the format and that the bits hold every row.
    return zelplatform::createBitmap(header.width, header.height, header.planes, header.bitsPerPixel,
                                     bytes.data() + sizeof header, bytes.size() - sizeof header);
}

// The decode shrinks most pictures to their place in the box as their rows
// stream; one it could not (rows in spans, pixels of other sizes) is scaled
// here, so that no full-size copy crosses the pipe. Only when the caller's
// second fit then copies it unchanged.
zelplatform::BitmapPtr shrinkToBox(zelplatform::BitmapPtr picture, std::int32_t boxWidth, std::int32_t boxHeight) {
    const zelplatform::BitmapFormat format = zelplatform::getBitmapFormat(*picture);
    ThumbnailFit fit;
    if (ShrinksBeforeFitting(format.width, format.height, boxWidth, boxHeight, fit)) {
        if (zelplatform::BitmapPtr scaled = ScaleThumbnail(*picture, boxWidth, boxHeight))
            return scaled;
    }
    return picture;
}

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

zelplatform::BitmapPtr ReadPackageThumbnailContained(const ZELCore::ZELString& path, std::int32_t boxWidth,
                                                     std::int32_t boxHeight) {
    // Only regular files are read as packages: a directory or a pipe would
    // only cost the whole time limit.
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::u8path(path.toUTF8()), error))
        return nullptr;
    const ThumbnailLimits limits = GetThumbnailLimits();
    const ScratchFile scratch;
    if (scratch.path().empty())
        return nullptr;
    const zelplatform::ContainedResult result = zelplatform::runContained(
        [&](const zelplatform::ContainedWriter& write) {
            zelplatform::BitmapPtr picture = ReadPackageThumbnail(path, scratch.path(), boxWidth, boxHeight);
            if (picture && boxWidth > 0 && boxHeight > 0)
                picture = shrinkToBox(std::move(picture), boxWidth, boxHeight);
            return !picture || sendPicture(*picture, write);
        },
        limits.timeLimit, sizeof(PictureHeader) + zelplatform::kMaxBitmapBytes,
        // The decoded copies, the bitmap made from them, and room for the
        // libraries' own buffers and a thread.
        limits.maxDecodedBytes + zelplatform::kMaxBitmapBytes + kWorkingRoomBytes);
    if (result.outcome != zelplatform::ContainedOutcome::Finished || result.output.empty())
        return nullptr;
    return receivePicture(result.output);
}

zelplatform::BitmapPtr PackageThumbnail(const ZELCore::ZELString& path) {
    try {
        return ReadPackageThumbnailContained(path);
    } catch (...) {
        return nullptr;  // out of memory while starting the run
    }
}

zelplatform::BitmapPtr PackageThumbnail(const ZELCore::ZELString& path, std::int32_t boxWidth,
                                        std::int32_t boxHeight) {
    try {
        return ReadPackageThumbnailContained(path, std::max(boxWidth, 1), std::max(boxHeight, 1));
    } catch (...) {
        return nullptr;
    }
}

}  // namespace ZELShell
