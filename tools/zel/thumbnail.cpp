// zel thumbnail [--size WxH] PACKAGE OUTPUT

#include "cli.h"
#include "image_picture.h"
#include "subcommands.h"

#include "zelshell/imaging_session.h"
#include "zelshell/shell_resources.h"
#include "zelshell/thumbnail.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace zeltool;

constexpr const char* kName = "thumbnail";
// Large enough for any thumbnail a desktop asks for, small enough that the
// picture always fits in memory.
constexpr std::int32_t kMaxSide = 8192;

const char kHelp[] =
    "usage: zel thumbnail [--size WxH] PACKAGE OUTPUT\n"
    "\n"
    "Writes the thumbnail of PACKAGE, scaled with its aspect kept to fit a box\n"
    "of W by H pixels on a white ground, to OUTPUT. A package without a usable\n"
    "thumbnail, or a file that is no package, gets the fallback picture.\n"
    "\n"
    "options:\n"
    "  --size WxH      the box, 1 to 8192 pixels each way (default 96x96)\n"
    "  --full-decode   decode the whole picture, also where a reduced size\n"
    "                  (JPEG's 1/2, 1/4, 1/8) gives the same fit\n"
    "  -h, --help      show this help\n"
    "\n"
    "OUTPUT must end in .bmp or .png. It is written whole or not at all.\n";

bool ParseSide(const std::string& text, std::int32_t& side) {
    if (text.empty() || text.size() > 5)
        return false;
    std::int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > kMaxSide)
        return false;
    side = value;
    return true;
}

bool ParseSize(const std::string& text, std::int32_t& width, std::int32_t& height) {
    const std::size_t x = text.find('x');
    return x != std::string::npos && ParseSide(text.substr(0, x), width) &&
           ParseSide(text.substr(x + 1), height);
}

}  // namespace

int RunThumbnail(int argc, char** argv) {
    std::int32_t width = 96;
    std::int32_t height = 96;
    std::vector<std::string> operands;
    ZELShell::ThumbnailDecode decode = ZELShell::ThumbnailDecode::kReduced;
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
            decode = ZELShell::ThumbnailDecode::kFull;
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
    if (operands.size() != 2)
        return ReportUsageError(kName, "expected PACKAGE and OUTPUT");
    const std::string& package = operands[0];
    const std::string& output = operands[1];
    if (RefuseOutputThatIsInput(package, output))
        return kExitFailure;
    const bool png = EndsWithIgnoringCase(output, ".png");
    if (!png && !EndsWithIgnoringCase(output, ".bmp"))
        return ReportUsageError(kName, "cannot write '" + output + "': only .bmp and .png output are supported");

    // Without a session (no writable temporary folder) nothing decodes and
    // the fallback picture is written.
    const ZELShell::ImagingSession imaging;
    std::string resourceError;
    const auto resources = ZELShell::LoadShellResources(&resourceError);
    if (!resources)
        ReportFileError(ZELShell::ShellResourcesPath(),
                        "warning: resource library not loaded (" + resourceError +
                            "); the fallback picture is blank");

    const zelplatform::BitmapPtr picture =
        ZELShell::ExtractThumbnail(ZELCore::ZELString(package.c_str()), width, height, resources.get(), decode);
    if (!picture) {
        ReportFileError(package, "out of memory");
        return kExitFailure;
    }
    std::string error;
    if (!(png ? WritePicturePng(output, *picture, error) : WritePictureBmp(output, *picture, error))) {
        ReportFileError(output, error);
        return kExitFailure;
    }
    return kExitSuccess;
}
