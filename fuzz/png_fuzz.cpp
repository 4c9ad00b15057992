// Feeds arbitrary bytes to the PNG codec as a file: identification, then
// opening through the file read descriptor, reading its properties and
// pulling every row through a row provider.

#include "support/scratch_dir.h"

#include "tessa/codec/property.h"
#include "tessa/codecs/png/png_format_codec.h"
#include "tessa/descriptor/file_read_descriptor.h"
#include "tessa/rows/data_buffer.h"
#include "tessa/rows/row_provider.h"
#include "tessa/session/exceptions.h"
#include "tessa/session/session.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// Bounds the work per input; larger pictures are identified and opened but
// not decoded.
constexpr int64_t kMaxDecodedBytes = 64ll << 20;

// The session with only the PNG codec, for the whole run.
struct PngSession {
    zelfuzz::ScratchDir dir;
    Tessa::PngFormatCodec codec;

    PngSession() {
        Tessa::TESSASession* session =
            Tessa::TESSASession::initialize(Tessa::FileSpecifier::forPath(dir.file("pages")), 0);
        if (!session || !session->registerFormatCodec(&codec))
            std::abort();
    }
    ~PngSession() { Tessa::TESSASession::terminate(); }
};

void ReadProperties(Tessa::FileReadDescriptor& descriptor) {
    std::unique_ptr<Tessa::FormatCodecPropertySetIterator> properties(descriptor.properties());
    for (; properties && !properties->atEnd(); properties->next())
        properties->current();
}

void DecodeRows(Tessa::FileReadDescriptor& descriptor) {
    std::unique_ptr<Tessa::RowProviderInterface> rows(descriptor.createRowProvider());
    const Tessa::Size size = rows->size();
    const int64_t rowBytes = rows->bytesPerRow();
    if (rowBytes <= 0 || size.height <= 0 || rowBytes * size.height > kMaxDecodedBytes)
        return;
    Tessa::DataBuffer row{int32_t(rowBytes)};
    while (rows->rowsRemaining() > 0)
        rows->getNextRow(row);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static PngSession png;
    const Tessa::FileSpecifier file = Tessa::FileSpecifier::forPath(png.dir.write("input.png", data, size));
    if (Tessa::FileReadDescriptor::identifyFormat(file, &png.codec) == Tessa::kNotRecognized)
        return 0;
    try {
        Tessa::FileReadDescriptor descriptor(file);
        ReadProperties(descriptor);
        DecodeRows(descriptor);
    } catch (Tessa::TESSAException* e) {
        delete e;
    }
    return 0;
}
