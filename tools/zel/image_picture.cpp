#include "image_picture.h"

#include "image_rows.h"
#include "image_write.h"

#include "tessa/codecs/bmp/bmp_format_codec.h"
#include "tessa/codecs/png/png_format_codec.h"
#include "tessa/model/data_model.h"

namespace zeltool {

namespace {

bool WritePicture(const Tessa::ImageFormatCodec& codec, const std::string& path, const zelplatform::Bitmap& picture,
                  std::string& error) {
    const zelplatform::BitmapFormat format = zelplatform::getBitmapFormat(picture);
    BitmapRowIterator rows(picture);
    const Tessa::RgbModel model(24);
    // A thumbnail is made again when it is lost: renamed into place whole,
    // but not waited for on the disk.
    return WriteImageFile(codec, path, model, format.width, format.height, nullptr, rows, error, nullptr,
                          zelplatform::ReplacingFile::Flush::kNone);
}

}  // namespace

bool WritePicturePng(const std::string& path, const zelplatform::Bitmap& picture, std::string& error) {
    return WritePicture(Tessa::PngFormatCodec(), path, picture, error);
}

bool WritePictureBmp(const std::string& path, const zelplatform::Bitmap& picture, std::string& error) {
    return WritePicture(BmpFormatCodec(), path, picture, error);
}

}  // namespace zeltool
