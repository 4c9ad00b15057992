/*
 * Finds a package's thumbnail picture. ReadPackageThumbnail walks the sections and their thumbnail
 * resources, has copyToFile write a resource to the scratch file and passes that file to decode,
 * stopping at the first bitmap. The CopyResult steers the search: an oversized resource is passed
 * over, while a broken read or a failed write ends it with null. One scratch file serves the whole
 * search, so a copy must be complete and closed before it is decoded.
 */
#include "package_thumbnail.h"

#include "zelshell/image_bitmap.h"
#include "zelshell/thumbnail_limits.h"
#include "zel/package/ZELManifest.h"
#include "zel/package/ZELResource.h"
#include "zel/package/ZELSection.h"
#include "zel/package/reader/ZELPackageReader.h"
#include "zelcore/ZELFile.h"
#include "zelplatform/files.h"
#include "zelplatform/handles.h"
#include "tessa/session/exceptions.h"

#include <cstdio>
#include <memory>
#include <new>

namespace ZELShell {

namespace {

constexpr std::uint32_t kCopyChunk = 16384;

enum class CopyResult { Copied, ReadBrokeOff, TooLarge, CannotWrite };

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Streams the resource to the scratch file in chunks, never holding it
// whole. A stream that reports bytes but delivers none has broken off.
CopyResult copyToFile(ZELCore::ZELInputStream& stream, const std::string& file, std::uint64_t maxBytes) {
    // An early refusal by the stream's own figure, made before the scratch file is opened and
    // truncated.
    if (stream.available() > maxBytes)
        return CopyResult::TooLarge;
    std::unique_ptr<std::FILE, FileCloser> out(zelplatform::openFile(file, "wb"));
    if (!out)
        return CopyResult::CannotWrite;
    unsigned char chunk[kCopyChunk + 1];
    std::uint64_t copied = 0;
    while (stream.available() > 0) {
        // The buffer is one byte longer than the largest read and is cleared each round, so
        // nothing of the former chunk lingers behind a short read.
        std::fill(chunk, chunk + sizeof chunk, 0);
        const std::uint32_t n = stream.read(chunk, kCopyChunk);
        if (n == 0)
            return CopyResult::ReadBrokeOff;
        copied += n;
        // Counts what really arrives, as available() may at first report less than the whole. With
        // a bound of 20000, a full first chunk of 16384 passes; a second one makes 32768 and is
        // refused before it is written.
        if (copied > maxBytes)
            return CopyResult::TooLarge;
        if (std::fwrite(chunk, 1, n, out.get()) != n)
            return CopyResult::CannotWrite;
    }
    // Buffered bytes may fail to be written until the file is closed, so the result of fclose
    // counts. release() keeps FileCloser from closing the file a second time.
    return std::fclose(out.release()) == 0 ? CopyResult::Copied : CopyResult::CannotWrite;
}

// The scratch file decoded, or null when it is no picture the imaging
// library reads. A picture that is recognised but damaged counts as
// undecodable, like one that is not recognised.
zelplatform::BitmapPtr decode(const ZELCore::ZELString& file, std::int32_t boxWidth, std::int32_t boxHeight) {
    HBITMAP bitmap = nullptr;
    HRESULT hr;
    try {
        // A null context: the screen.
        hr = boxWidth > 0 && boxHeight > 0 ? CreateThumbnailBitmapFromFile(&bitmap, file, nullptr, boxWidth, boxHeight)
                                           : CreateBitmapFromFile(&bitmap, file, nullptr);
    } catch (Tessa::TESSAException* e) {
        delete e;
        hr = E_FAIL;
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    }
    // Adopted before the result is looked at, so that a bitmap left behind by a failed call is
    // still released.
    zelplatform::BitmapPtr picture = zelplatform::adoptHandle(bitmap);
    return SUCCEEDED(hr) ? std::move(picture) : nullptr;
}

}  // namespace

zelplatform::BitmapPtr ReadPackageThumbnail(const ZELCore::ZELString& path, const std::string& scratchFile,
                                            std::int32_t boxWidth, std::int32_t boxHeight) {
    const ZELCore::ZELString thumbnailRole(u"thumbnail");
    const ZELCore::ZELString scratchName(scratchFile.c_str());
    // Read once, so that one bound holds for the whole search even if the limits are changed
    // meanwhile.
    const std::uint64_t maxBytes = GetThumbnailLimits().maxResourceBytes;

    ZELCore::ZELFile file(path);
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
            // Here break leads on to decoding, while continue moves the inner loop to the next
            // resource.
            switch (copyToFile(*stream, scratchFile, maxBytes)) {
            case CopyResult::Copied:
                break;
            case CopyResult::TooLarge:
                continue;
            case CopyResult::ReadBrokeOff:
            case CopyResult::CannotWrite:
                return nullptr;
            }
            // The package stream is finished with; decoding works from the scratch file.
            stream.reset();
            if (zelplatform::BitmapPtr picture = decode(scratchName, boxWidth, boxHeight))
                return picture;
        }
    }
    return nullptr;
}

}  // namespace ZELShell
