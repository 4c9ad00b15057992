/*
 * Clears the output, refuses a picture that is not whole, and hands others to the PNG encoder or,
 * for any other format, the BMP encoder.
 */
#include "zelthumbnail/picture_file.h"

#include "picture_encoders.h"

namespace ZELThumbnail {

bool EncodePicture(const Picture& picture, PictureFormat format, std::vector<std::uint8_t>& file,
                   std::string& error) {
    file.clear();
    if (!picture.whole()) {
        error = "no picture to write";
        return false;
    }
    return format == PictureFormat::kPng ? EncodePngFile(picture, file, error) : EncodeBmpFile(picture, file, error);
}

}  // namespace ZELThumbnail
