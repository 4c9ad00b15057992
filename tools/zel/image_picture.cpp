#include "image_picture.h"

#include "image_rows.h"
#include "image_write.h"

#include "tessa/codecs/bmp/bmp_format_codec.h"
#include "tessa/codecs/png/png_format_codec.h"
#include "tessa/codecs/png/png_properties.h"
#include "tessa/model/data_model.h"

namespace zeltool {

namespace {

bool WritePicture(const Tessa::ImageFormatCodec& codec, const std::string& path, const zelplatform::Bitmap& picture,
                  const Tessa::FormatCodecPropertySetIterator* properties, std::string& error) {
    const zelplatform::BitmapFormat format = zelplatform::getBitmapFormat(picture);
    BitmapRowIterator rows(picture);
    const Tessa::RgbModel model(24);
    // A thumbnail is made again when it is lost: renamed into place whole,
    // but not waited for on the disk.
    return WriteImageFile(codec, path, model, format.width, format.height, properties, rows, error, nullptr,
                          zelplatform::ReplacingFile::Flush::kNone);
}

// zlib level 3 for thumbnails: on photographs it packs about 2.5 times as
// fast as the default 6, for files about a sixth larger.
constexpr std::int32_t kThumbnailLevelIndex = 2;  // of levels 0, 1, 3, 6, 9

}  // namespace

bool WritePicturePng(const std::string& path, const zelplatform::Bitmap& picture, std::string& error) {
    Tessa::PngCompression compression;
    compression.select(kThumbnailLevelIndex);
    Tessa::FormatCodecPropertySetIterator properties;
    properties.add(compression);
    return WritePicture(Tessa::PngFormatCodec(), path, picture, &properties, error);
}

bool WritePictureBmp(const std::string& path, const zelplatform::Bitmap& picture, std::string& error) {
    return WritePicture(BmpFormatCodec(), path, picture, nullptr, error);
}

}  // namespace zeltool
