// zel-thumbnailer -s SIZE INPUT OUTPUT: the desktop's thumbnailer for ZEL
// packages. Writes the package's thumbnail, scaled with its aspect kept to
// fit SIZE x SIZE (pixels averaged, transparency on white) and without
// margins, as a PNG into OUTPUT itself; exits non-zero when the
// package has no usable thumbnail so that the file manager shows its own
// icon. It runs inside the desktop's sandbox: everything it loads is found
// beside its own installed location.

#include "zel_version.h"

#include "zelshell/imaging_session.h"
#include "zelthumbnail/picture_file.h"
#include "zelthumbnail/road.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kMaxSize = 8192;
// The whole run, whatever the package holds; decoding has a shorter bound
// of its own.
constexpr unsigned kTimeLimitSeconds = 30;

const char kUsage[] =
    "usage: zel-thumbnailer -s SIZE INPUT OUTPUT\n"
    "\n"
    "Writes the thumbnail of the ZEL package INPUT, scaled with its aspect kept\n"
    "to fit SIZE x SIZE pixels (1 to 8192), to OUTPUT as a PNG file. Exits 1\n"
    "when the package has no usable thumbnail, 2 on wrong use.\n"
    "\n"
    "  --full-decode   decode the whole picture, also where a reduced size\n"
    "                  (JPEG's 1/2, 1/4, 1/8) gives the same fit\n"
    "  --version       print the version and exit\n";

void onTimeLimit(int) {
    const char message[] = "zel-thumbnailer: time limit reached\n";
    ssize_t ignored = write(STDERR_FILENO, message, sizeof message - 1);
    (void)ignored;
    _exit(kExitFailure);
}

bool parseSize(const char* text, int& size) {
    const std::size_t n = std::strlen(text);
    if (n == 0 || n > 4)
        return false;
    int value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        value = value * 10 + (*p - '0');
    }
    if (value < 1 || value > kMaxSize)
        return false;
    size = value;
    return true;
}

int usageError(const std::string& message) {
    // The reason and the one usage line; --help tells the rest.
    std::fprintf(stderr, "zel-thumbnailer: %s\nusage: zel-thumbnailer [--full-decode] -s SIZE INPUT OUTPUT\n",
                 message.c_str());
    return kExitUsage;
}

// Words a failed open or write of OUTPUT as the other tools do.
std::string describeError(int error) {
    if (error == ENOSPC)
        return "disk full";
    if (error == EISDIR)
        return "is a directory";
    return std::strerror(error);
}

// OUTPUT is the caller's file: written in place (created or truncated),
// never replaced by another.
bool writeOutput(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = describeError(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = describeError(n < 0 ? errno : ENOSPC);
            close(fd);
            return false;
        }
        done += std::size_t(n);
    }
    if (close(fd) != 0) {
        error = describeError(errno);
        return false;
    }
    return true;
}

int fail(const std::string& file, const std::string& message) {
    std::fprintf(stderr, "zel-thumbnailer: %s: %s\n", file.c_str(), message.c_str());
    return kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGALRM, onTimeLimit);
    alarm(kTimeLimitSeconds);

    int size = 0;
    bool fullDecode = false;
    std::string operands[2];
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return kExitSuccess;
        }
        if (arg == "--version") {
            std::puts(ZEL_VERSION);
            return kExitSuccess;
        }
        if (arg == "--full-decode") {
            fullDecode = true;
        } else if (arg == "-s" || arg == "--size") {
            if (i + 1 >= argc || !parseSize(argv[i + 1], size))
                return usageError("-s needs a size from 1 to " + std::to_string(kMaxSize));
            ++i;
        } else if (!arg.empty() && arg[0] == '-') {
            return usageError("unknown option '" + arg + "'");
        } else if (count < 2) {
            operands[count++] = arg;
        } else {
            return usageError("too many arguments");
        }
    }
    if (size == 0 || count != 2)
        return usageError("expected -s SIZE, INPUT and OUTPUT");
    const std::string& input = operands[0];
    const std::string& output = operands[1];

    const ZELShell::ImagingSession imaging;
    if (!imaging.started())
        return fail(input, "the imaging library cannot start (no writable temporary folder)");
    ZELThumbnail::ThumbnailRequest request;
    request.path = input;
    request.boxWidth = size;
    request.boxHeight = size;
    request.layout = ZELThumbnail::ThumbnailLayout::kTight;
    request.decode = fullDecode ? ZELThumbnail::ThumbnailDecode::kFull : ZELThumbnail::ThumbnailDecode::kReduced;
    const std::optional<ZELThumbnail::Picture> picture = ZELThumbnail::MakeThumbnail(request);
    if (!picture)
        return fail(input, "no usable thumbnail");
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!ZELThumbnail::EncodePicture(*picture, ZELThumbnail::PictureFormat::kPng, bytes, error) || !writeOutput(output, bytes, error))
        return fail(output, error);
    return kExitSuccess;
}
