#include "package_picture.h"

#include "decode_picture.h"
#include "zel/package/ZELManifest.h"
#include "zel/package/ZELResource.h"
#include "zel/package/ZELSection.h"
#include "zel/package/reader/ZELPackageReader.h"
#include "zelcore/ZELFile.h"
#include "zelplatform/files.h"

#include <cstdio>
#include <memory>
#include <new>

namespace ZELThumbnail {

namespace {

constexpr std::uint32_t kCopyChunk = 16384;

enum class CopyResult { Copied, ReadBrokeOff, TooLarge, CannotWrite };

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Streams the resource to the scratch file in chunks, never holding it
// whole. A stream that reports bytes but delivers none has broken off.
CopyResult copyToFile(ZELCore::ZELInputStream& stream, const std::string& file, std::uint64_t maxBytes) {
    if (stream.available() > maxBytes)
        return CopyResult::TooLarge;
    std::unique_ptr<std::FILE, FileCloser> out(zelplatform::openFile(file, "wb"));
    if (!out)
        return CopyResult::CannotWrite;
    unsigned char chunk[kCopyChunk + 1];
    std::uint64_t copied = 0;
    while (stream.available() > 0) {
        std::fill(chunk, chunk + sizeof chunk, 0);
        const std::uint32_t n = stream.read(chunk, kCopyChunk);
        if (n == 0)
            return CopyResult::ReadBrokeOff;
        copied += n;
        if (copied > maxBytes)
            return CopyResult::TooLarge;
        if (std::fwrite(chunk, 1, n, out.get()) != n)
            return CopyResult::CannotWrite;
    }
    return std::fclose(out.release()) == 0 ? CopyResult::Copied : CopyResult::CannotWrite;
}

}  // namespace

std::optional<Picture> ReadPackagePicture(const ThumbnailRequest& request, const std::string& scratchFile) {
    const ZELCore::ZELString thumbnailRole(u"thumbnail");
    const std::uint64_t maxBytes = request.limits.maxResourceBytes;

    ZELCore::ZELFile file(ZELCore::ZELString(request.path.c_str()));
    ZELToolkit::ZELPackageReader reader(file, ZELCore::ZELString(u""));
    ZELToolkit::ZELManifest* manifest = reader.getManifest();

    std::unique_ptr<ZELToolkit::ZELManifest::SectionIterator> sections(manifest->getSectionIterator());
    for (; sections && sections->valid(); sections->next()) {
        std::unique_ptr<ZELToolkit::ZELResourceContainer::ResourceIterator> resources(
            sections->get()->getResourcesByRole(thumbnailRole));
        for (; resources && resources->valid(); resources->next()) {
            std::unique_ptr<ZELCore::ZELInputStream> stream(resources->get()->getInputStream(false));
            if (!stream)
                continue;
            switch (copyToFile(*stream, scratchFile, maxBytes)) {
            case CopyResult::Copied:
                break;
            case CopyResult::TooLarge:
                continue;
            case CopyResult::ReadBrokeOff:
            case CopyResult::CannotWrite:
                return std::nullopt;
            }
            stream.reset();
            if (std::optional<Picture> picture = DecodePictureFile(scratchFile, request))
                return picture;
        }
    }
    return std::nullopt;
}

}  // namespace ZELThumbnail
