/*
 * Walks the sections of a package and their resources with the thumbnail role, and returns the
 * first picture that decodes. Each resource goes through readResource, which picks between
 * decoding from memory during inflation and decoding from a scratch file afterwards. Its
 * CopyResult steers the walk: an oversized resource, or one that does not decode, leads on to the
 * next, while a broken read or a failed write ends the search.
 */
#include "package_picture.h"

#include "decode_picture.h"
#include "idat_ahead.h"
#include "inflate_ahead.h"
#include "zel/package/ZELManifest.h"
#include "zel/package/ZELResource.h"
#include "zel/package/ZELSection.h"
#include "zel/package/reader/ZELPackageReader.h"
#include "zelcore/ZELFile.h"
#include "zelplatform/files.h"

#include <cstdio>
#include <memory>
#include <new>
#include <vector>

namespace ZELThumbnail {

namespace {

enum class CopyResult { Copied, ReadBrokeOff, TooLarge, CannotWrite };

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

bool writeFile(const std::string& file, const std::vector<std::uint8_t>& bytes) {
    std::unique_ptr<std::FILE, FileCloser> out(zelplatform::openFile(file, "wb"));
    if (!out)
        return false;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out.get()) != bytes.size())
        return false;
    // Closing flushes the buffered bytes and can fail as fwrite can, so its result counts;
    // release() keeps FileCloser from closing a second time.
    return std::fclose(out.release()) == 0;
}

// Reads one resource and decodes it: a PNG or JPEG from memory while the
// entry is still being inflated, other formats from the scratch file once
// the whole resource is in. The picture is kept only when the resource was
// read whole.
CopyResult readResource(ZELCore::ZELInputStream& stream, const std::string& scratchFile,
                        const ThumbnailRequest& request, std::optional<Picture>& picture) {
    InflateAhead entry(stream, request.limits.maxResourceBytes);
    std::uint8_t head[kPngHeadBytes];
    // peek() leaves the read position alone, so the decoder still starts at the first byte. A
    // short resource gives headBytes below kPngHeadBytes.
    const std::size_t headBytes = entry.peek(head, sizeof head);
    if (Tessa::ImageFormatCodec* codec = StreamCodecFor(head, headBytes)) {
        if (WorthInflatingAhead(head, headBytes)) {
            // The thread inside png reads from entry, so this scope ends it before entry.finish()
            // is called.
            IdatAhead png(entry);
            picture = DecodePictureStream(png, *codec, request);
        } else {
            picture = DecodePictureStream(entry, *codec, request);
        }
        // Waits for the rest of the entry even if the decoder stopped early, since a break may
        // come after the last byte it needed. An exception from the package library comes out
        // here.
        const InflateAhead::Outcome outcome = entry.finish();
        if (outcome != InflateAhead::Outcome::kComplete)
            picture.reset();
        return outcome == InflateAhead::Outcome::kComplete ? CopyResult::Copied
               : outcome == InflateAhead::Outcome::kTooLarge ? CopyResult::TooLarge
                                                             : CopyResult::ReadBrokeOff;
    }
    switch (entry.finish()) {
    case InflateAhead::Outcome::kComplete:
        break;
    case InflateAhead::Outcome::kTooLarge:
        return CopyResult::TooLarge;
    case InflateAhead::Outcome::kBrokeOff:
        return CopyResult::ReadBrokeOff;
    }
    // An empty scratchFile counts as a failed write, so a format that needs the file ends the
    // search.
    if (scratchFile.empty() || !writeFile(scratchFile, entry.bytes()))
        return CopyResult::CannotWrite;
    picture = DecodePictureFile(scratchFile, request);
    return CopyResult::Copied;
}

}  // namespace

std::optional<Picture> ReadPackagePicture(const ThumbnailRequest& request, const std::string& scratchFile) {
    const ZELCore::ZELString thumbnailRole(u"thumbnail");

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
            std::optional<Picture> picture;
            switch (readResource(*stream, scratchFile, request, picture)) {
            case CopyResult::Copied:
                break;
            case CopyResult::TooLarge:
                // This continue belongs to the loop, not the switch: it moves on to the next
                // resource.
                continue;
            case CopyResult::ReadBrokeOff:
            case CopyResult::CannotWrite:
                return std::nullopt;
            }
            if (picture)
                return picture;
        }
    }
    return std::nullopt;
}

}  // namespace ZELThumbnail
