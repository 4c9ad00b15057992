// ZELThumbnailWorker.exe: answers one thumbnail request of the component
// on Windows, where a fault in decoding a package from outside may end
// this process but never the file manager that asked. The request comes
// whole on standard input; the picture goes to standard output.

#include "zelplatform/files.h"
#include "zelplatform/worker_process.h"
#include "zelshell/imaging_session.h"
#include "zelthumbnail/road.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A request holds a path, a box and limits: far below this.
constexpr std::size_t kMaxRequestBytes = 64 * 1024;

// The private file that resources only readable by name are copied to.
class ScratchFile {
public:
    ScratchFile() : path_(zelplatform::createTemporaryFile("TempZELThumbnail")) {}
    ~ScratchFile() {
        if (!path_.empty())
            zelplatform::removeFile(path_);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

int serveRequest() {
    std::vector<std::uint8_t> request;
    if (!zelplatform::readWorkerRequest(request, kMaxRequestBytes))
        return 1;
    const ZELShell::ImagingSession imaging;  // the worker's own, for its one picture
    const ScratchFile scratch;
    if (scratch.path().empty())
        return 1;
    const bool served = ZELThumbnail::ServeThumbnailRequest(
        request, scratch.path(),
        [](const void* data, std::size_t size) { return zelplatform::writeWorkerAnswer(data, size); });
    return served ? 0 : 1;
}

}  // namespace

int main() {
    try {
        return serveRequest();
    } catch (...) {
        return 1;
    }
}
