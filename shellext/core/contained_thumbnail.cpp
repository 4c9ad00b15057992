#include "contained_thumbnail.h"

#include "package_thumbnail.h"
#include "zelshell/thumbnail.h"
#include "zelshell/thumbnail_limits.h"
#include "zelplatform/contained_run.h"
#include "zelplatform/files.h"
#ifdef _WIN32
#include "zelplatform/module_location.h"
#include "zelplatform/worker_process.h"
#include "zelshell/imaging_session.h"
#endif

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

#ifdef _WIN32
// Windows has no copy of a running process: the request goes as bytes to
// the worker program beside the module, which answers with the picture.
constexpr std::uint32_t kWorkerRequestMagic = 0x544C455A;  // "ZELT"
constexpr std::size_t kMaxWorkerRequestBytes = 64 * 1024;

struct WorkerRequest {
    std::uint32_t magic;
    std::int32_t boxWidth;
    std::int32_t boxHeight;
    std::uint32_t pathBytes;  // the package path as UTF-8 follows
    std::uint64_t maxDecodedBytes;
    std::uint64_t maxResourceBytes;
};

zelplatform::ContainedResult runThumbnailWorker(const ZELCore::ZELString& path, std::int32_t boxWidth,
                                                std::int32_t boxHeight, const ThumbnailLimits& limits) {
    const std::string utf8 = path.toUTF8();
    if (utf8.size() > kMaxWorkerRequestBytes - sizeof(WorkerRequest))
        return zelplatform::ContainedResult();
    const WorkerRequest header{kWorkerRequestMagic, boxWidth, boxHeight, std::uint32_t(utf8.size()),
                               limits.maxDecodedBytes, limits.maxResourceBytes};
    std::vector<std::uint8_t> request(sizeof header + utf8.size());
    std::memcpy(request.data(), &header, sizeof header);
    std::memcpy(request.data() + sizeof header, utf8.data(), utf8.size());
    const std::string directory = zelplatform::directoryOfLoadingBinary();
    if (directory.empty())
        return zelplatform::ContainedResult();
    return zelplatform::runWorker(directory + "\\ZELThumbnailWorker.exe", request, limits.timeLimit,
                                  sizeof(PictureHeader) + zelplatform::kMaxBitmapBytes,
                                  limits.maxDecodedBytes + zelplatform::kMaxBitmapBytes + kWorkingRoomBytes);
}
#endif

}  // namespace

#ifdef _WIN32
int RunThumbnailWorker() {
    std::vector<std::uint8_t> request;
    WorkerRequest header;
    if (!zelplatform::readWorkerRequest(request, kMaxWorkerRequestBytes) || request.size() < sizeof header)
        return 1;
    std::memcpy(&header, request.data(), sizeof header);
    if (header.magic != kWorkerRequestMagic || header.pathBytes != request.size() - sizeof header)
        return 1;
    const std::string utf8(reinterpret_cast<const char*>(request.data() + sizeof header), header.pathBytes);
    ThumbnailLimits limits = GetThumbnailLimits();
    limits.maxDecodedBytes = header.maxDecodedBytes;
    limits.maxResourceBytes = header.maxResourceBytes;
    SetThumbnailLimits(limits);
    const ImagingSession imaging;  // the worker's own, for its one picture
    const ScratchFile scratch;
    if (scratch.path().empty())
        return 1;
    zelplatform::BitmapPtr picture =
        ReadPackageThumbnail(ZELCore::ZELString(utf8.c_str()), scratch.path(), header.boxWidth, header.boxHeight);
    if (picture && header.boxWidth > 0 && header.boxHeight > 0)
        picture = shrinkToBox(std::move(picture), header.boxWidth, header.boxHeight);
    if (!picture)
        return 0;  // no picture: an empty answer
    const zelplatform::ContainedWriter write = [](const void* data, std::size_t size) {
        return zelplatform::writeWorkerAnswer(data, size);
    };
    return sendPicture(*picture, write) ? 0 : 1;
}
#endif

zelplatform::BitmapPtr ReadPackageThumbnailContained(const ZELCore::ZELString& path, std::int32_t boxWidth,
                                                     std::int32_t boxHeight) {
    // Only regular files are read as packages: a directory or a pipe would
    // only cost the whole time limit.
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::u8path(path.toUTF8()), error))
        return nullptr;
    const ThumbnailLimits limits = GetThumbnailLimits();
#ifdef _WIN32
    const zelplatform::ContainedResult result = runThumbnailWorker(path, boxWidth, boxHeight, limits);
#else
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
#endif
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
