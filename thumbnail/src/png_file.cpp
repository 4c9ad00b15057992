/*
 * Writes an RGB picture as a PNG into a byte vector through libpng. writeBytes appends what libpng
 * produces to the caller's vector, and both it and onError reach the shared Output through
 * libpng's user pointers.
 */
#include "picture_encoders.h"

#include <png.h>

#include <csetjmp>

namespace ZELThumbnail {

namespace {

struct Output {
    std::vector<std::uint8_t>* file;
    std::string message;
};

void writeBytes(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<Output*>(png_get_io_ptr(png));
    out->file->insert(out->file->end(), data, data + size);
}

void flushNothing(png_structp) {}

// libpng requires that an error handler does not return, so this one keeps the message and jumps
// to the setjmp in EncodePngFile.
void onError(png_structp png, png_const_charp message) {
    auto* out = static_cast<Output*>(png_get_error_ptr(png));
    out->message = message ? message : "PNG write error";
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

}  // namespace

bool EncodePngFile(const Picture& picture, std::vector<std::uint8_t>& file, std::string& error) {
    Output out{&file, {}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, onError, onWarning);
    if (!png) {
        error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // setjmp answers 0 at first, and 1 when an error in the libpng calls below jumps back here.
    // Clearing file then drops the half-written PNG. The message is empty when the info struct
    // could not be made.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = out.message.empty() ? "out of memory" : out.message;
        file.clear();
        return false;
    }
    png_set_write_fn(png, &out, writeBytes, flushNothing);
    // Thumbnails are made often and kept briefly: speed before size.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (std::int32_t y = 0; y < picture.height; ++y)
        png_write_row(png, const_cast<png_bytep>(picture.row(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace ZELThumbnail
