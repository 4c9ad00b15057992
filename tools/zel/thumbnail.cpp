// zel thumbnail [--size WxH] [--pad | --component] PACKAGE OUTPUT

#include "cli.h"
#include "subcommands.h"

#include "zelshell/imaging_session.h"
#include "zelshell/resource_ids.h"
#include "zelshell/shell_resources.h"
#include "zelshell/thumbnail.h"
#include "zelplatform/replacing_file.h"
#include "zelthumbnail/picture_file.h"
#include "zelthumbnail/road.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace zeltool;

// Writes the thumbnail of a package to a .bmp or .png file. RunThumbnail reads the options, probes
// that the package can be opened, and asks MakeThumbnail for a picture that follows the request.
// When there is none, the fallback bitmap from the shell resources, or a white picture if that is
// missing too, is laid out by the same request. The picture is then encoded in memory and written
// through a ReplacingFile, so the output is not touched until everything before it has succeeded.
constexpr const char* kName = "thumbnail";
// Large enough for any thumbnail a desktop asks for, small enough that the
// picture always fits in memory.
constexpr std::int32_t kMaxSide = 8192;

const char kHelp[] =
    "usage: zel thumbnail [--size WxH] [--pad | --component] PACKAGE OUTPUT\n"
    "\n"
    "Writes the thumbnail of PACKAGE, scaled with its aspect kept to fit a box\n"
    "of W by H pixels, to OUTPUT. Shrinking averages the pixels each output\n"
    "pixel covers, and transparent pixels show the white ground. A package\n"
    "without a usable thumbnail, or a file that is no package, gets the\n"
    "fallback picture.\n"
    "\n"
    "options:\n"
    "  --size WxH      the box, 1 to 8192 pixels each way (default 96x96)\n"
    "  --pad           write the whole box, the picture centred on white\n"
    "  --component     write the bitmap the shell component gives the file\n"
    "                  manager: nearest pixel, white margins left and top only\n"
    "  --full-decode   decode the whole picture, also where a reduced size\n"
    "                  (JPEG's 1/2, 1/4, 1/8) gives the same fit\n"
    "  -h, --help      show this help\n"
    "\n"
    "OUTPUT must end in .bmp or .png. It is written whole or not at all.\n";

// Five digits at most keep the sum at 99999 or less, so it cannot overflow before the range test:
// "00096" gives 96, and "99999" is refused as above kMaxSide. side is written only on success.
bool ParseSide(const std::string& text, std::int32_t& side) {
    if (text.empty() || text.size() > 5)
        return false;
    std::int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        // "128" grows as 1, 12, 128.
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > kMaxSide)
        return false;
    side = value;
    return true;
}

bool ParseSize(const std::string& text, std::int32_t& width, std::int32_t& height) {
    // "96x48" splits at index 2 into "96" and "48". A second x ends up in the height and fails
    // there as no digit. The width may already be changed when the height is refused, so the
    // caller must stop on false.
    const std::size_t x = text.find('x');
    return x != std::string::npos && ParseSide(text.substr(0, x), width) &&
           ParseSide(text.substr(x + 1), height);
}

}  // namespace

int RunThumbnail(int argc, char** argv) {
    std::int32_t width = 96;
    std::int32_t height = 96;
    std::vector<std::string> operands;
    ZELThumbnail::ThumbnailDecode decode = ZELThumbnail::ThumbnailDecode::kReduced;
    ZELThumbnail::ThumbnailLayout layout = ZELThumbnail::ThumbnailLayout::kTight;
    int layouts = 0;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsDone || arg.empty() || arg[0] != '-' || arg == "-") {
            operands.push_back(arg);
        } else if (arg == "--") {
            optionsDone = true;
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(kHelp, stdout);
            return kExitSuccess;
        } else if (arg == "--full-decode") {
            decode = ZELThumbnail::ThumbnailDecode::kFull;
        } else if (arg == "--pad") {
            layout = ZELThumbnail::ThumbnailLayout::kPad;
            // Counts the layout options instead of comparing them, so giving --pad twice is
            // refused as well.
            ++layouts;
        } else if (arg == "--component") {
            layout = ZELThumbnail::ThumbnailLayout::kComponent;
            ++layouts;
        } else if (arg == "--size" || arg.rfind("--size=", 0) == 0) {
            std::string value;
            if (arg == "--size") {
                if (i + 1 >= argc)
                    return ReportUsageError(kName, "--size needs a value WxH");
                value = argv[++i];
            } else {
                value = arg.substr(std::strlen("--size="));
            }
            if (!ParseSize(value, width, height))
                return ReportUsageError(kName, "invalid size '" + value + "': expected WxH, each 1 to " +
                                                   std::to_string(kMaxSide));
        } else {
            return ReportUsageError(kName, "unknown option '" + arg + "'");
        }
    }
    if (layouts > 1)
        return ReportUsageError(kName, "--pad and --component exclude each other");
    if (operands.size() != 2)
        return ReportUsageError(kName, "expected PACKAGE and OUTPUT");
    const std::string& package = operands[0];
    const std::string& output = operands[1];
    // Settled before any work, since the commit at the end replaces OUTPUT and the package would
    // be lost if they were the same file.
    if (RefuseOutputThatIsInput(package, output))
        return kExitFailure;
    // The ending alone chooses the format, in any letter case.
    const bool png = EndsWithIgnoringCase(output, ".png");
    if (!png && !EndsWithIgnoringCase(output, ".bmp"))
        return ReportUsageError(kName, "cannot write '" + output + "': only .bmp and .png output are supported");

    // A package that cannot be opened at all is the caller's mistake, not a
    // package without a thumbnail. Without blocking: a pipe waits for no
    // writer here (and then gets the fallback).
    const int probe = open(package.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (probe < 0) {
        ReportFileError(package, std::strerror(errno));
        return kExitFailure;
    }
    // The descriptor served only as a test; the thumbnail code is given the path, not this
    // descriptor.
    close(probe);

    // Without a session (no writable temporary folder) nothing decodes and
    // the fallback picture is written.
    const ZELShell::ImagingSession imaging;
    // Used twice: for the package's own picture and, when there is none, to lay out the fallback
    // in the same box and layout.
    ZELThumbnail::ThumbnailRequest request;
    request.path = package;
    request.boxWidth = width;
    request.boxHeight = height;
    request.layout = layout;
    request.decode = decode;
    // An empty result is not an error: the fallback takes its place and the exit code can still be
    // success.
    std::optional<ZELThumbnail::Picture> picture = ZELThumbnail::MakeThumbnail(request);
    if (!picture) {
        std::string resourceError;
        const auto resources = ZELShell::LoadShellResources(&resourceError);
        // Only a warning, as a blank picture can still be written.
        if (!resources)
            ReportFileError(ZELShell::ShellResourcesPath(),
                            "warning: resource library not loaded (" + resourceError +
                                "); the fallback picture is blank");
        // Null either when the library did not load or when loadBitmap gives nothing; both cases
        // end in the 1 by 1 white picture below.
        zelplatform::BitmapPtr fallback =
            resources ? resources->loadBitmap(ZELShell::kBitmapFallbackThumbnail) : nullptr;
        // From here on picture holds a value, which the dereference in the encoding step relies
        // on.
        picture = ZELThumbnail::LayOutPicture(
            fallback ? ZELShell::PictureFromBitmap(*fallback) : ZELThumbnail::WhitePicture(1, 1), request);
    }

    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!ZELThumbnail::EncodePicture(*picture, png ? ZELThumbnail::PictureFormat::kPng : ZELThumbnail::PictureFormat::kBmp,
                                     bytes, error)) {
        ReportFileError(output, error);
        return kExitFailure;
    }
    // A thumbnail is made again when lost: no wait for the disk.
    zelplatform::ReplacingFile file(output, zelplatform::ReplacingFile::Flush::kNone);
    // The order matters, and the first step that fails skips the rest: a failed write never
    // reaches commit, so an incomplete file does not take the place of OUTPUT. error() then tells
    // what went wrong in whichever step it was.
    if (!file.open() || !file.write(bytes.data(), bytes.size()) || !file.commit()) {
        ReportFileError(output, file.error());
        return kExitFailure;
    }
    return kExitSuccess;
}
