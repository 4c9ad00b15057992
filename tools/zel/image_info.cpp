// zel image info [--json] [--frame N] [--tiff-lzw M] FILE...

#include "cli.h"
#include "image_command.h"
#include "image_damage.h"
#include "image_describe.h"
#include "image_details.h"
#include "image_session.h"
#include "image_tiff.h"

#include "tessa/codec/format_codec.h"
#include "tessa/codec/property.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/correlation/correlation.h"
#include "tessa/descriptor/file_read_descriptor.h"
#include "tessa/model/data_model.h"
#include "tessa/session/exceptions.h"
#include "tessa/session/session.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace zeltool {

namespace {

const char kHelp[] =
    "usage: zel image info [--json] [--frame N] [--tiff-lzw M] FILE...\n"
    "\n"
    "Identifies each image FILE among the formats this build reads and shows its\n"
    "frames, size, colour kind, bits per pixel, orientation, the properties its\n"
    "format stores and its placements. Every row is decoded, so that a picture\n"
    "cut short shows as damaged.\n"
    "\n"
    "options:\n"
    "  --json       one JSON document on standard output (an array for\n"
    "               several files)\n"
    "  --frame N    describe frame N (from 0) of a multi-frame file\n"
    "  --tiff-lzw M TIFF LZW mode: 0 none, 1 read, 2 read and write (default)\n"
    "  -h, --help   show this help\n";

// What InspectOne() gathers about one file before anything is printed, so that a failure halfway
// leaves no partial output. Frames stays 0 for a format that is identified but not decoded, and
// paletteEntries stays 0 for a picture without a palette. The properties are clones owned here,
// since the descriptor they come from is gone by the time they are printed.
struct Facts {
    std::string format;
    std::string description;
    std::string identification;
    int32_t frames = 0;
    Tessa::Size size;
    int32_t colourKind = 0;
    int32_t bits = 0;
    int32_t orientation = 0;
    int32_t paletteEntries = 0;
    std::vector<std::unique_ptr<Tessa::FormatCodecPropertyInterface>> properties;
    ImageDetails details;
    std::string damage;  // why the rows could not all be read, or empty
};

const char* IdentificationName(Tessa::IdentifyResult r) {
    switch (r) {
    case Tessa::kReadable: return "readable";
    case Tessa::kUnsupportedVariant: return "unsupported variant";
    case Tessa::kTruncated: return "truncated";
    default: return "not recognised";
    }
}

void PrintText(const Facts& f) {
    // The joined description is a temporary string that lives until the end of this statement, so
    // its c_str() holds for the whole printf call.
    std::printf("format:       %s%s\n", f.format.c_str(),
                f.description.empty() ? "" : (" (" + f.description + ")").c_str());
    // The comparison is with the text from IdentificationName(), so the two have to change
    // together. A truncated file gets this far and shows the note.
    if (f.identification != "readable")
        std::printf("note:         %s\n", f.identification.c_str());
    std::printf("frames:       %d\n", f.frames);
    // Without frames the remaining fields were never filled in.
    if (f.frames == 0)
        return;
    std::printf("size:         %d x %d\n", f.size.width, f.size.height);
    std::printf("colour:       %s", ColourKindName(f.colourKind));
    if (f.colourKind == Tessa::kColourPalette)
        std::printf(" (%d entries)", f.paletteEntries);
    std::printf("\nbits:         %d\n", f.bits);
    std::printf("orientation:  %d\n", f.orientation);
    if (!f.damage.empty())
        std::printf("damaged:      %s\n", f.damage.c_str());
    // The label is padded to 13 characters and followed by a space, which lines the value up with
    // the fixed headings above, 14 columns in.
    for (const auto& [label, value] : f.details)
        std::printf("%-13s %s\n", (label + ":").c_str(), value.c_str());
    if (f.properties.empty())
        return;
    std::printf("properties:\n");
    for (const auto& p : f.properties)
        std::printf("  %s: %s\n", PropertyLabel(*p).c_str(), PropertyText(*p).c_str());
}

// Writes one object without a newline after it, because RunImageInfo() may put it into an array.
// Each key is written even when its value is empty, so that scripts can count on finding it.
void PrintJson(const std::string& file, const Facts& f) {
    std::printf("{\"file\": %s, \"format\": %s, \"description\": %s, \"identification\": %s, ",
                JsonString(file).c_str(), JsonString(f.format).c_str(), JsonString(f.description).c_str(),
                JsonString(f.identification).c_str());
    std::printf("\"frames\": %d, \"width\": %d, \"height\": %d, \"colour\": %s, \"bits\": %d, ", f.frames,
                f.size.width, f.size.height, JsonString(ColourKindName(f.colourKind)).c_str(), f.bits);
    std::printf("\"orientation\": %d, \"palette_entries\": %d, \"damaged\": %s, \"damage\": %s, ",
                f.orientation, f.paletteEntries, f.damage.empty() ? "false" : "true", JsonString(f.damage).c_str());
    std::printf("\"properties\": [");
    for (size_t i = 0; i < f.properties.size(); ++i) {
        const auto& p = *f.properties[i];
        std::printf("%s{\"name\": %s, \"type\": %d, \"value\": %s}", i ? ", " : "",
                    JsonString(PropertyLabel(p)).c_str(), p.type(), PropertyJson(p).c_str());
    }
    std::printf("], \"details\": {");
    for (size_t i = 0; i < f.details.size(); ++i)
        std::printf("%s%s: %s", i ? ", " : "", JsonString(f.details[i].first).c_str(),
                    JsonString(f.details[i].second).c_str());
    // The first brace closes "details", the second the whole object.
    std::printf("}}");
}

// Identifies the file, collects its facts and prints them last. The imaging session is the first
// object made that the others depend on, and so the last to be destroyed: the codecs and
// descriptors below must not outlive it.
int InspectOne(const std::string& file, bool json, int32_t frame, int32_t lzwMode) {
    std::string error;
    const auto imaging = ImagingSession::start(error);
    if (!imaging) {
        ReportFileError(file, "cannot start the imaging library: " + error);
        return kExitFailure;
    }
    const Tessa::FileSpecifier specifier = Tessa::FileSpecifier::forPath(file);
    // TIFF files are read by a TIFF codec of the chosen LZW mode, as
    // `zel image convert` reads them.
    Tessa::TiffFormatCodec tiff(lzwMode);
    Tessa::ImageFormatCodec* codec = nullptr;
    // The local TIFF codec is asked first, because it carries the LZW mode from the command line.
    // The session's registered codecs are asked only when it does not recognise the file.
    Tessa::IdentifyResult result = tiff.identify(specifier, nullptr);
    if (result != Tessa::kNotRecognized)
        codec = &tiff;
    else
        result = Tessa::TESSASession::instance()->identifyFormat(specifier, codec);
    Facts facts;
    Tessa::StringBuffer text;
    // Filled in before the result is judged, as the messages below name the format. The one buffer
    // serves both texts, so the first is copied out before the second call.
    if (codec) {
        codec->secondaryText(text);
        facts.format = text.text();
        codec->primaryText(text);
        facts.description = text.text();
    }
    facts.identification = IdentificationName(result);
    // A truncated file passes this test and the next: it is opened below, and its rows show how
    // much of it can be read.
    if (!codec || result == Tessa::kNotRecognized) {
        ReportFileError(file, "not an image in any format this build reads (or it cannot be opened)");
        return kExitFailure;
    }
    if (result == Tessa::kUnsupportedVariant) {
        const std::string variant = UnsupportedVariant(*codec, file);
        ReportFileError(file, variant.empty() ? facts.format + " image of a variant that cannot be read"
                                              : facts.format + ": unsupported variant (" + variant + ")");
        return kExitFailure;
    }
    // Formats this build identifies without decoding open with no frames.
    {
        // The probe has a block of its own so that it is gone before OpenImageSource() opens the
        // same file again. Such a file counts as a success and is shown with no frames, properties
        // or details.
        std::unique_ptr<Tessa::ReadImageFileInterface> probe(codec->openForRead(specifier));
        if (probe && probe->numFrames() == 0) {
            json ? PrintJson(file, facts) : PrintText(facts);
            return kExitSuccess;
        }
    }
    try {
        std::unique_ptr<Tessa::FileReadDescriptorImp> d = OpenImageSource(file, tiff);
        facts.frames = d->numFrames();
        // Frame 0 is taken to be the current one after opening, so only another frame has to be
        // selected.
        if (frame != 0 && !d->selectFrame(frame)) {
            ReportFileError(file, "has no frame " + std::to_string(frame));
            return kExitFailure;
        }
        d->getSize(facts.size);
        // The model belongs to the descriptor, so just plain values are copied out of it.
        const Tessa::DataModel& model = d->dataModel();
        facts.colourKind = model.colourKind();
        facts.bits = model.bitsUsed();
        facts.orientation = d->orientation();
        if (auto* palette = dynamic_cast<const Tessa::RgbPalettedModel*>(&model))
            facts.paletteEntries = palette->numEntries();
        std::unique_ptr<Tessa::FormatCodecPropertySetIterator> props(d->properties());
        for (int32_t i = 0; props && i < props->count(); ++i) {
            const Tessa::FormatCodecPropertyInterface* p = props->at(i);
            // Codecs list every companion-file correlation they support;
            // only those a companion file actually filled in say anything.
            auto* correlation = dynamic_cast<const Tessa::FormatCodecCorrelation*>(p);
            if (p && (!correlation || correlation->isValid()))
                facts.properties.emplace_back(p->clone());
        }
        // Goes through all rows of the frame selected above. Damage is a fact to be shown and not
        // a failure: the exit code stays that of success.
        facts.damage = DecodeAndCheck(*d);
    } catch (Tessa::TESSAException* e) {
        // Library exceptions are thrown as pointers and TakeMessage() deletes the one it is given,
        // so it is called once and the pointer is not used afterwards.
        ReportFileError(file, facts.format + " image that cannot be opened: " + TakeMessage(e));
        return kExitFailure;
    }
    facts.details = FormatDetails(*codec, file);
    if (json)
        PrintJson(file, facts);
    else
        PrintText(facts);
    return kExitSuccess;
}

// Shows one file; in an array of several, a file that fails still gives
// an element (`placeholder`), so that the document stays whole.
int Inspect(const std::string& file, bool json, int32_t frame, int32_t lzwMode, bool placeholder) {
    // InspectOne() prints to standard output only when it succeeds, so the placeholder never
    // follows half an object.
    const int rc = InspectOne(file, json, frame, lzwMode);
    if (rc != kExitSuccess && placeholder)
        std::printf("{\"file\": %s, \"error\": true}", JsonString(file).c_str());
    return rc;
}

}  // namespace

// Reads all options before the first file is opened, so an option applies to the files named
// before it as well, and a usage error comes before any output. The help option answers as soon as
// it is reached.
int RunImageInfo(int argc, char** argv) {
    bool json = false;
    int32_t frame = 0;
    int32_t lzwMode = TiffConvertOptions().lzwMode;
    std::vector<std::string> operands;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone "-" and an empty argument count as operands, as does everything after "--".
        // Testing for empty first keeps arg[0] meaningful.
        if (optionsDone || arg.empty() || arg[0] != '-' || arg == "-")
            operands.push_back(arg);
        else if (arg == "--")
            optionsDone = true;
        else if (arg == "-h" || arg == "--help") {
            std::fputs(kHelp, stdout);
            return kExitSuccess;
        } else if (arg == "--json")
            json = true;
        else if (arg == "--frame" && i + 1 < argc) {
            char* end = nullptr;
            const std::string value = argv[++i];
            const long n = std::strtol(value.c_str(), &end, 10);
            // strtol reads an empty text as 0 with nothing left over, so that case needs its own
            // test. The upper limit also keeps the value within 32 bits.
            if (value.empty() || *end != '\0' || n < 0 || n > 100000)
                return ReportUsageError("image info", "--frame needs a whole number from 0");
            frame = static_cast<int32_t>(n);
        } else if (arg == "--tiff-lzw" && i + 1 < argc) {
            const std::string value = argv[++i];
            if (value != "0" && value != "1" && value != "2")
                return ReportUsageError("image info", "--tiff-lzw needs 0, 1 or 2");
            lzwMode = value[0] - '0';
        }
        else
            return ReportUsageError("image info", "unknown option '" + arg + "'");
    }
    if (operands.empty())
        return ReportUsageError("image info", "expected at least one FILE");
    // Several files: each in turn, a heading line before each in text and
    // one array in JSON; a file that fails is reported and the rest shown.
    const bool several = operands.size() > 1;
    int status = kExitSuccess;
    if (json && several)
        std::printf("[");
    bool first = true;
    for (const std::string& file : operands) {
        if (several && !json)
            std::printf("%s==> %s <==\n", first ? "" : "\n", file.c_str());
        if (json && several && !first)
            std::printf(", ");
        // Sends out what is buffered, so that a heading keeps its place ahead of anything written
        // to another stream while the file is inspected.
        std::fflush(stdout);
        const int rc = Inspect(file, json, frame, lzwMode, json && several);
        // A later success does not clear an earlier failure: one bad file among several makes the
        // command fail.
        if (rc != kExitSuccess)
            status = rc;
        first = false;
    }
    // The array is closed even after failures, since each failed file left a placeholder. A single
    // file that failed printed nothing, so it gets no newline either.
    if (json && (several || status == kExitSuccess))
        std::printf(several ? "]\n" : "\n");
    return status;
}

}  // namespace zeltool
