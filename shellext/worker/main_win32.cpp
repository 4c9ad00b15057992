// ZELThumbnailWorker.exe: answers one thumbnail request of the component
// on Windows, where a fault in decoding a package from outside may end
// this process but never the file manager that asked. The request comes
// whole on standard input; the picture goes to standard output.

#include "zelplatform/worker_process.h"
#include "zelshell/imaging_session.h"
#include "zelthumbnail/road.h"

#include <cstdint>
#include <vector>

namespace {

// A request holds a path (the system's longest, 32767 units, is at most
// 98301 bytes of UTF-8), a box and limits: below this.
constexpr std::size_t kMaxRequestBytes = 256 * 1024;

int serveRequest() {
    std::vector<std::uint8_t> request;
    if (!zelplatform::readWorkerRequest(request, kMaxRequestBytes))
        return 1;
    const ZELShell::ImagingSession imaging;  // the worker's own, for its one picture
    const bool served = ZELThumbnail::ServeThumbnailRequest(
        request, [](const void* data, std::size_t size) { return zelplatform::writeWorkerAnswer(data, size); });
    return served ? 0 : 1;
}

}  // namespace

int main() {
    zelplatform::endWorkerOnFaults();
    try {
        return serveRequest();
    } catch (...) {
        return 1;
    }
}
