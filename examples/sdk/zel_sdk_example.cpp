// zel-sdk-example PACKAGE PICTURE.png
//
// Lists the sections of a ZEL package and the resources of each, one line
// a record and fields separated by tabs:
//   section   TYPE  NAME  TITLE  (global | -)
//   resource  ROLE  MIME  HREF
// then writes a small colour ramp as a PNG picture through the imaging
// library.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "tessa/codec/read_interfaces.h"
#include "tessa/codec/write_interfaces.h"
#include "tessa/codecs/png/png_format_codec.h"
#include "tessa/model/data_model.h"
#include "tessa/rows/data_buffer.h"
#include "tessa/session/exceptions.h"
#include "tessa/session/string_buffer.h"
#include "zel/package/ZELManifest.h"
#include "zel/package/ZELResource.h"
#include "zel/package/ZELSection.h"
#include "zel/package/reader/ZELPackageReader.h"
#include "zelcore/ZELException.h"
#include "zelcore/ZELString.h"

namespace {

using ZELCore::ZELString;

// Prints the section's record first and then one record for each of its resources, so a resource
// line belongs to the nearest section line above it. The UTF-8 temporaries live until the printf
// call ends, which keeps their c_str() pointers valid.
void listSection(ZELToolkit::ZELSection& section, bool global) {
    std::printf("section\t%s\t%s\t%s\t%s\n", section.type().toUTF8().c_str(), section.name().toUTF8().c_str(),
                section.title().toUTF8().c_str(), global ? "global" : "-");
    // The iterator is owned here, and the loop condition also accepts a null one, which lists no
    // resources.
    std::unique_ptr<ZELToolkit::ZELResourceContainer::ResourceKVIterator> it(section.getResources());
    for (; it && it->valid(); it->next()) {
        const ZELToolkit::ZELResource& r = *it->value();
        std::printf("resource\t%s\t%s\t%s\n", r.role().toUTF8().c_str(), r.mimeType().toUTF8().c_str(),
                    r.href().toUTF8().c_str());
    }
}

// A ramp of red across and green down, as RGB pixels of four bytes.
class RampRows : public Tessa::RowIteratorInterface {
public:
    // Both sides must be at least 2, because copyRow divides by width - 1 and height - 1.
    RampRows(int32_t width, int32_t height) : width_(width), height_(height) {}
    int32_t rowBytes() const override { return 4 * width_; }
    // Fills the buffer from the current row without advancing; only next() and start() move row_.
    void copyRow(Tessa::DataBuffer& buffer) override {
        uint8_t* out = buffer.data();
        // The second test stops at the last whole pixel that fits, so a short buffer is never
        // overrun.
        for (int32_t x = 0; x < width_ && 4 * x + 3 < buffer.size(); ++x) {
            // Scaled so that the last column reaches full red: at width 64, x = 0 gives 0, x = 32
            // gives 8160 / 63 = 129 and x = 63 gives 255.
            out[4 * x] = static_cast<uint8_t>(255 * x / (width_ - 1));
            out[4 * x + 1] = static_cast<uint8_t>(255 * row_ / (height_ - 1));
            out[4 * x + 2] = 128;
            out[4 * x + 3] = 255;
        }
    }
    // Answers whether a row is left after the step: at height 48, the step from row 47 makes row_
    // 48 and returns false.
    bool next() override { return ++row_ < height_; }
    int32_t numRows() const override { return height_; }
    int32_t numColumns() const override { return width_; }
    void start() override { row_ = 0; }
    void finish() override {}

private:
    int32_t width_;
    int32_t height_;
    int32_t row_ = 0;
};

// Returns false after printing the reason, whether the writer refuses the path or the library
// throws.
bool writeRamp(const std::string& path) {
    const int32_t width = 64, height = 48;
    Tessa::PngFormatCodec codec;
    const Tessa::RgbModel model(24);
    try {
        std::unique_ptr<Tessa::WriteImageFileInterface> file(codec.createWriter());
        if (!file || !file->setFileSpecifier(Tessa::FileSpecifier::forPath(path))) {
            std::fprintf(stderr, "zel-sdk-example: %s: cannot be written\n", path.c_str());
            return false;
        }
        std::unique_ptr<Tessa::WriteImageFileFrameInterface> frame(file->createFrame());
        // The height comes first here, the reverse of the RampRows constructor.
        frame->setSize(height, width);
        frame->setColourKind(model.colourKind());
        frame->setBitsPerPixel(model.bitsPerPixel());
        frame->setBitsUsed(model.bitsUsed());
        RampRows rows(width, height);
        file->writeFrame(*frame, rows);
    } catch (Tessa::TESSAException* e) {
        std::fprintf(stderr, "zel-sdk-example: %s: %s\n", path.c_str(), e->message().text().c_str());
        // The library throws pointers, so the handler frees the exception, after its text has been
        // printed.
        delete e;
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: zel-sdk-example PACKAGE PICTURE.png\n", stderr);
        return 2;
    }
    try {
        // The braces matter: with parentheses this line would declare a function taking an array
        // parameter named argv, not create a reader.
        ZELToolkit::ZELPackageReader reader{ZELCore::ZELFile(argv[1]), ZELString()};
        ZELToolkit::ZELManifest* manifest = reader.getManifest();
        for (ZELToolkit::ZELSection* s : manifest->globalSections())
            listSection(*s, true);
        for (ZELToolkit::ZELSection* s : manifest->sections())
            listSection(*s, false);
    } catch (const ZELCore::ZELException& e) {
        std::fprintf(stderr, "zel-sdk-example: %s: %s\n", argv[1], ZELString(e.message()).toUTF8().c_str());
        return 1;
    }
    // Reached only when the whole listing succeeded, so a package that throws leaves no picture.
    return writeRamp(argv[2]) ? 0 : 1;
}
