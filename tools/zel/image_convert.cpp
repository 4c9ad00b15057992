// zel image convert INPUT OUTPUT

#include "cli.h"
#include "image_command.h"
#include "image_rows.h"
#include "image_session.h"
#include "image_write.h"

#include "tessa/codec/property.h"
#include "tessa/descriptor/file_read_descriptor.h"
#include "tessa/model/data_model.h"
#include "tessa/session/exceptions.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace zeltool {

namespace {

const char kHelp[] =
    "usage: zel image convert INPUT OUTPUT\n"
    "\n"
    "Reads the image INPUT, in any format this build reads, and writes it upright\n"
    "to OUTPUT in the format that OUTPUT's extension names, with the properties\n"
    "that format can hold. OUTPUT is written whole or not at all.\n"
    "\n"
    "options:\n"
    "  -h, --help   show this help\n";

// Why a descriptor could not be opened, by its code.
std::string OpenFailure(int32_t code) {
    switch (code) {
    case Tessa::kDescriptorUnsupportedVariant: return "an image of a variant that cannot be read";
    case Tessa::kDescriptorNoFrame: return "no image can be read from it";
    default: return "not an image in any format this build reads (or it cannot be opened)";
    }
}

int Convert(const std::string& input, const std::string& output) {
    const ImageWriter* writer = FindImageWriter(output);
    if (!writer)
        return ReportUsageError("image convert", "cannot write '" + output +
                                                     "': the extension names no format with a writer (known: " +
                                                     KnownImageExtensions() + ")");
    std::string error;
    const auto imaging = ImagingSession::start(error);
    if (!imaging) {
        ReportFileError(input, "cannot start the imaging library: " + error);
        return kExitFailure;
    }
    std::unique_ptr<Tessa::FileReadDescriptor> source;
    try {
        source.reset(new Tessa::FileReadDescriptor(Tessa::FileSpecifier::forPath(input)));
    } catch (Tessa::TESSAException* e) {
        auto* coded = dynamic_cast<Tessa::FileDescriptorException*>(e);
        const int32_t code = coded ? coded->code() : 0;
        const std::string detail = TakeMessage(e);
        ReportFileError(input, coded ? OpenFailure(code) : detail);
        return kExitFailure;
    }
    try {
        std::unique_ptr<Tessa::FormatCodecPropertySetIterator> properties(source->properties());
        // A scale of 1 keeps the size and turns the rows upright.
        std::unique_ptr<Tessa::RowProviderInterface> rows(source->createScaledRowProvider(1.0, 0));
        if (!rows) {
            ReportFileError(input, "no rows can be read from it");
            return kExitFailure;
        }
        std::unique_ptr<Tessa::DataModel> model(rows->dataModel().clone());
        const Tessa::Size size = rows->size();
        ProviderRowIterator iterator(std::move(rows));
        std::unique_ptr<Tessa::ImageFormatCodec> codec = writer->makeCodec();
        if (!WriteImageFile(*codec, output, *model, size.width, size.height, properties.get(), iterator, error)) {
            ReportFileError(output, error);
            return kExitFailure;
        }
        if (writer->dropsAlpha && model->colourKind() == Tessa::kColourRgb && model->bitsUsed() == 32)
            ReportFileError(output, std::string("note: ") + writer->format + " files hold no alpha; it was dropped");
    } catch (Tessa::TESSAException* e) {
        ReportFileError(input, TakeMessage(e));
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace

int RunImageConvert(int argc, char** argv) {
    std::vector<std::string> operands;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsDone || arg.empty() || arg[0] != '-' || arg == "-")
            operands.push_back(arg);
        else if (arg == "--")
            optionsDone = true;
        else if (arg == "-h" || arg == "--help") {
            std::fputs(kHelp, stdout);
            return kExitSuccess;
        } else
            return ReportUsageError("image convert", "unknown option '" + arg + "'");
    }
    if (operands.size() != 2)
        return ReportUsageError("image convert", "expected INPUT and OUTPUT");
    return Convert(operands[0], operands[1]);
}

}  // namespace zeltool
