#include "zelshell/thumbnail.h"

#include "zelshell/resource_ids.h"
#include "zelthumbnail/road.h"

namespace ZELShell {

namespace {

// What the caller gets when there is neither a package picture nor a
// fallback picture (the resource library is missing, or has no bitmap 110),
// or when the fitted picture cannot be made: one white pixel, a valid
// bitmap that shows nothing.
zelplatform::BitmapPtr BlankPicture() {
    const unsigned char white[4] = {0xFF, 0xFF, 0xFF, 0};
    return zelplatform::createBitmap(1, 1, 1, 32, white, sizeof white);
}

}  // namespace

zelplatform::BitmapPtr BitmapFromPicture(const ZELThumbnail::Picture& picture) {
    const std::int64_t rowBytes = zelplatform::bitmapRowBytes(picture.width, 32);
    if (rowBytes < 0 || picture.height < 1)
        return nullptr;
    std::vector<std::uint8_t> bits(std::size_t(rowBytes) * std::size_t(picture.height));
    for (std::int32_t y = 0; y < picture.height; ++y) {
        const std::uint8_t* from = picture.row(y);
        std::uint8_t* to = bits.data() + std::size_t(y) * std::size_t(rowBytes);
        for (std::int32_t x = 0; x < picture.width; ++x, from += 3, to += 4) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
    return zelplatform::createBitmap(picture.width, picture.height, 1, 32, bits.data(), bits.size());
}

ZELThumbnail::Picture PictureFromBitmap(const zelplatform::Bitmap& bitmap) {
    const zelplatform::BitmapFormat format = zelplatform::getBitmapFormat(bitmap);
    ZELThumbnail::Picture picture = ZELThumbnail::WhitePicture(format.width, format.height);
    const std::vector<zelplatform::Colour> pixels = zelplatform::readBitmapPixels(bitmap);
    if (pixels.size() * 3 != picture.rgb.size())
        return picture;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        picture.rgb[3 * i] = zelplatform::redOf(pixels[i]);
        picture.rgb[3 * i + 1] = zelplatform::greenOf(pixels[i]);
        picture.rgb[3 * i + 2] = zelplatform::blueOf(pixels[i]);
    }
    return picture;
}

zelplatform::BitmapPtr ExtractThumbnail(const ZELCore::ZELString& path, std::int32_t width,
                                        std::int32_t height,
                                        const zelplatform::ResourceLibrary* resources,
                                        ThumbnailDecode decode) {
    try {
        ZELThumbnail::ThumbnailRequest request;
        request.path = path.toUTF8();
        request.boxWidth = width;
        request.boxHeight = height;
        request.layout = ZELThumbnail::ThumbnailLayout::kComponent;
        request.decode = decode;
        std::optional<ZELThumbnail::Picture> picture = ZELThumbnail::MakeThumbnail(request);
        if (!picture) {
            // A missing, damaged or unreadable package gets the fallback.
            zelplatform::BitmapPtr fallback = resources ? resources->loadBitmap(kBitmapFallbackThumbnail) : nullptr;
            const ZELThumbnail::Picture source =
                fallback ? PictureFromBitmap(*fallback) : ZELThumbnail::WhitePicture(1, 1);
            picture = ZELThumbnail::LayOutPicture(source, request);
        }
        if (zelplatform::BitmapPtr result = BitmapFromPicture(*picture))
            return result;
    } catch (...) {
        // Out of memory while loading or fitting: fall through to the blank.
    }
    return BlankPicture();
}

}  // namespace ZELShell
