// The least work a PNG thumbnail can cost: decode the picture with libpng,
// average the pixels each output pixel covers while the rows stream past
// (each source pixel counts for the output pixel under its centre), and
// write the fitted picture as a PNG. No container, no pipeline, no checks beyond
// libpng's own: the floor that the thumbnail benchmark measures ours
// against.
//
// usage: zel-bench-floor IN.png OUT.png SIDE

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "zel-bench-floor: %s\n", what);
    std::exit(1);
}

// libpng's errors end the program, so no frame needs a jump target.
void OnPngError(png_structp, png_const_charp message) { Fail(message); }

struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;
};

// Decodes `in` to 8-bit RGB and averages, for each output pixel, the
// source pixels whose centres it covers.
Picture DecodeFitted(std::FILE* in, uint32_t side) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
        Fail("out of memory");
    png_init_io(png, in);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    if (png_set_interlace_handling(png) != 1)
        Fail("interlaced input is not handled by the floor");
    png_read_update_info(png, info);
    const uint32_t width = png_get_image_width(png, info);
    const uint32_t height = png_get_image_height(png, info);

    // The aspect is kept: the longer side fills the box.
    Picture out;
    out.width = width >= height ? side : std::max<uint32_t>(1, uint32_t(uint64_t(side) * width / height));
    out.height = height >= width ? side : std::max<uint32_t>(1, uint32_t(uint64_t(side) * height / width));
    out.rgb.assign(size_t(out.width) * out.height * 3, 0xFF);

    // The output column and row under each source column's and row's centre.
    std::vector<uint32_t> column(width), columnCount(out.width, 0);
    for (uint32_t x = 0; x < width; ++x) {
        column[x] = uint32_t((uint64_t(2 * x + 1) * out.width) / (2 * uint64_t(width)));
        ++columnCount[column[x]];
    }
    const auto targetRow = [&](uint32_t y) { return uint32_t((uint64_t(2 * y + 1) * out.height) / (2 * uint64_t(height))); };
    std::vector<uint32_t> sums(size_t(out.width) * 3, 0);
    uint32_t rows = 0;
    std::vector<uint8_t> row(png_get_rowbytes(png, info));
    for (uint32_t y = 0; y < height; ++y) {
        png_read_row(png, row.data(), nullptr);
        for (uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                sums[3 * column[x] + c] += row[3 * x + c];
        ++rows;
        const uint32_t j = targetRow(y);
        if (y + 1 == height || targetRow(y + 1) != j) {
            uint8_t* dst = &out.rgb[size_t(j) * out.width * 3];
            for (uint32_t x = 0; x < out.width; ++x) {
                const uint32_t n = columnCount[x] * rows;
                for (int c = 0; c < 3; ++c)
                    dst[3 * x + c] = n ? uint8_t((sums[3 * x + c] + n / 2) / n) : 0xFF;
            }
            std::fill(sums.begin(), sums.end(), 0);
            rows = 0;
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return out;
}

void WritePng(std::FILE* file, const Picture& picture) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
        Fail("out of memory");
    png_init_io(png, file);
    png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // As zel writes thumbnails: zlib level 1, each row filtered by its left neighbour.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    for (uint32_t y = 0; y < picture.height; ++y)
        png_write_row(png, &picture.rgb[size_t(y) * picture.width * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4)
        Fail("usage: zel-bench-floor IN.png OUT.png SIDE");
    const long side = std::strtol(argv[3], nullptr, 10);
    if (side < 1 || side > 8192)
        Fail("SIDE must be 1 to 8192");
    std::FILE* in = std::fopen(argv[1], "rb");
    if (!in)
        Fail("cannot open the input");
    const Picture picture = DecodeFitted(in, uint32_t(side));
    std::fclose(in);
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out)
        Fail("cannot create the output");
    WritePng(out, picture);
    if (std::fclose(out) != 0)
        Fail("cannot write the output");
    return 0;
}
