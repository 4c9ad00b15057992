// Decodes one PNG file to 8-bit RGBA rows, either through the imaging
// library (identification among every codec of the build, the file read
// descriptor and a row provider, as the thumbnail road does) or with a
// minimal libpng loop that asks libpng for the same row layout. Prints a
// checksum of the rows, so that both ways can be seen to agree.
//
// usage: zel-bench-png-decode tessa|libpng FILE

#include <png.h>

#include "tessa/descriptor/file_read_descriptor.h"
#include "tessa/rows/data_buffer.h"
#include "tessa/rows/row_provider.h"
#include "tessa/session/exceptions.h"
#include "zelshell/imaging_session.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "zel-bench-png-decode: %s\n", what.c_str());
    std::exit(1);
}

// A cheap hash of the first `width` RGBA pixels of every row, eight bytes
// at a time, so that it costs little beside the decoding it checks.
struct RowSum {
    uint64_t hash = 1469598103934665603ull;
    void add(const uint8_t* row, size_t bytes) {
        size_t i = 0;
        for (; i + 8 <= bytes; i += 8) {
            uint64_t word;
            std::memcpy(&word, row + i, 8);
            hash = (hash ^ word) * 1099511628211ull;
        }
        for (; i < bytes; ++i)
            hash = (hash ^ row[i]) * 1099511628211ull;
    }
    uint64_t value() const { return hash; }
};

uint64_t DecodeWithTessa(const char* path) {
    const ZELShell::ImagingSession imaging;
    if (!imaging.started())
        Fail("the imaging session did not start");
    try {
        Tessa::FileReadDescriptor descriptor(Tessa::FileSpecifier::forPath(path));
        std::unique_ptr<Tessa::RowProviderInterface> rows(descriptor.createRowProvider());
        const Tessa::Size size = rows->size();
        Tessa::DataBuffer row(rows->bytesPerRow());
        RowSum sum;
        while (rows->rowsRemaining() > 0) {
            rows->getNextRow(row);
            sum.add(row.data(), size_t(size.width) * 4);
        }
        return sum.value();
    } catch (Tessa::TESSAException* e) {
        const std::unique_ptr<Tessa::TESSAException> owned(e);
        Fail(e->text());
    }
}

// libpng's errors end the program, so no frame needs a jump target.
void OnPngError(png_structp, png_const_charp message) { Fail(message); }

uint64_t DecodeWithLibpng(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        Fail(std::string(path) + ": cannot open");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
        Fail("out of memory");
    png_init_io(png, file);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (png_set_interlace_handling(png) != 1)
        Fail("interlaced input is not handled by the minimal loop");
    png_read_update_info(png, info);
    const uint32_t width = png_get_image_width(png, info);
    const uint32_t height = png_get_image_height(png, info);
    std::vector<uint8_t> row(png_get_rowbytes(png, info));
    RowSum sum;
    for (uint32_t y = 0; y < height; ++y) {
        png_read_row(png, row.data(), nullptr);
        sum.add(row.data(), size_t(width) * 4);
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return sum.value();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "tessa") != 0 && std::strcmp(argv[1], "libpng") != 0))
        Fail("usage: zel-bench-png-decode tessa|libpng FILE");
    const uint64_t sum = std::strcmp(argv[1], "tessa") == 0 ? DecodeWithTessa(argv[2]) : DecodeWithLibpng(argv[2]);
    std::printf("%016llx\n", static_cast<unsigned long long>(sum));
    return 0;
}
