#include "image_write.h"

#include "cli.h"
#include "image_session.h"

#include "tessa/codec/property_values.h"
#include "tessa/codec/write_interfaces.h"
#include "tessa/codecs/png/png_format_codec.h"
#include "tessa/codecs/targa/targa_codec.h"
#include "tessa/session/exceptions.h"
#include "zelplatform/files.h"
#include "zelplatform/replacing_file.h"

#include <vector>

namespace zeltool {

namespace {

template <class Codec>
std::unique_ptr<Tessa::ImageFormatCodec> Make() {
    return std::make_unique<Codec>();
}

// One row per output extension.
const ImageWriter kWriters[] = {
    {".png", "PNG", &Make<Tessa::PngFormatCodec>},
    {".tga", "Targa", &Make<TargaFormatCodec>, true},
};

void SetPalette(const Tessa::DataModel& model, Tessa::WriteImageFileFrameInterface& frame) {
    auto* palette = dynamic_cast<const Tessa::RgbPalettedModel*>(&model);
    if (!palette)
        return;
    const int32_t count = palette->numEntries();
    std::vector<uint8_t> triples;
    for (int32_t i = 0; i < count; ++i) {
        const Tessa::Rgba c = palette->entry(i);
        triples.insert(triples.end(), {Tessa::redOf(c), Tessa::greenOf(c), Tessa::blueOf(c)});
    }
    frame.setPaletteCount(count);
    frame.setPalette(triples.data());
}

void AddProperties(const Tessa::DataModel& model, const Tessa::FormatCodecPropertySetIterator* properties,
                   Tessa::WriteImageFileFrameInterface& frame) {
    bool transparency = false;
    if (properties) {
        for (int32_t i = 0; i < properties->count(); ++i) {
            const Tessa::FormatCodecPropertyInterface* p = properties->at(i);
            if (p && frame.addProperty(*p) && p->type() == Tessa::kPropertyTransparency)
                transparency = true;
        }
    }
    // RGB rows whose alpha carries something keep it.
    if (!transparency && model.colourKind() == Tessa::kColourRgb && model.bitsUsed() == 32) {
        std::unique_ptr<Tessa::FormatCodecPropertyInterface> alpha(frame.createProperty(Tessa::kPropertyTransparency));
        if (alpha)
            frame.addProperty(*alpha);
    }
}

}  // namespace

const ImageWriter* FindImageWriter(const std::string& path) {
    for (const ImageWriter& w : kWriters)
        if (EndsWithIgnoringCase(path, w.extension))
            return &w;
    return nullptr;
}

std::string KnownImageExtensions() {
    std::string list;
    for (const ImageWriter& w : kWriters)
        list += (list.empty() ? "" : ", ") + std::string(w.extension);
    return list;
}

bool WriteImageFile(const Tessa::ImageFormatCodec& codec, const std::string& path, const Tessa::DataModel& model,
                    int32_t width, int32_t height, const Tessa::FormatCodecPropertySetIterator* properties,
                    Tessa::RowIteratorInterface& rows, std::string& error) {
    if (!codec.canWrite(model, width, height)) {
        error = "this image cannot be written in that format";
        return false;
    }
    // The codec writes a fresh, exclusively created file beside the target,
    // which replaces the target only once it is complete.
    zelplatform::ReplacingFile output(path);
    if (!output.open()) {
        error = output.error();
        return false;
    }
    try {
        std::unique_ptr<Tessa::WriteImageFileInterface> file(codec.createWriter());
        const Tessa::FileSpecifier spec = Tessa::FileSpecifier::forPath(output.temporaryPath());
        bool opened = file && file->setFileSpecifier(spec);
        // Codecs that create their file exclusively refuse the placeholder, so
        // it is freed for them. Its name is unguessable; anyone who takes it
        // in between only makes the exclusive creation fail.
        if (file && !opened && zelplatform::removeFile(output.temporaryPath()))
            opened = file->setFileSpecifier(spec);
        if (!opened) {
            error = "this format has no writer";
            return false;
        }
        std::unique_ptr<Tessa::WriteImageFileFrameInterface> frame(file->createFrame());
        frame->setSize(height, width);
        frame->setColourKind(model.colourKind());
        frame->setBitsPerPixel(model.bitsPerPixel());
        try {
            frame->setBitsUsed(model.bitsUsed());
        } catch (Tessa::TESSAException* e) {
            // Rows of 8-bit data hold whole bytes, so a writer that stores
            // whole bytes only takes them as 8 bits used.
            if (model.dataType() != Tessa::kDataType8Bit || model.bitsUsed() >= 8)
                throw;
            delete e;
            frame->setBitsUsed(8);
        }
        SetPalette(model, *frame);
        AddProperties(model, properties, *frame);
        file->writeFrame(*frame, rows);
    } catch (Tessa::TESSAException* e) {
        error = TakeMessage(e);
        return false;
    }
    if (!output.commit()) {
        error = output.error();
        return false;
    }
    return true;
}

}  // namespace zeltool
