#include "zelplatform/contained_run.h"

#include "zelplatform/module_location.h"
#include "zelplatform/worker_process.h"

namespace zelplatform {

// This system has no copy of a running process to hand the work to: until
// the work can be sent to a worker program as a request, it runs here, on
// the caller's thread, and its answer is collected the same way.
ContainedResult runContained(const std::function<bool(const ContainedWriter&)>& work,
                             std::chrono::milliseconds, std::size_t maxOutputBytes, std::uint64_t) {
    ContainedResult result;
    bool tooMuch = false;
    const ContainedWriter write = [&](const void* data, std::size_t size) {
        if (size > maxOutputBytes - result.output.size()) {
            tooMuch = true;
            return false;
        }
        const auto* p = static_cast<const std::uint8_t*>(data);
        result.output.insert(result.output.end(), p, p + size);
        return true;
    };
    bool ok = false;
    try {
        ok = work(write);
    } catch (...) {
        ok = false;
    }
    if (tooMuch) {
        result.outcome = ContainedOutcome::TooMuchOutput;
        result.output.clear();
    } else if (ok) {
        result.outcome = ContainedOutcome::Finished;
    } else {
        result.outcome = ContainedOutcome::Failed;
        result.output.clear();
    }
    return result;
}

// A request travels whole to the worker program beside the module, which
// serves the same requests as `work` and answers with the same bytes; the
// work itself cannot cross into another process.
ContainedResult runContainedRequest(const std::vector<std::uint8_t>& request, const ContainedRequestWork&,
                                    std::chrono::milliseconds timeLimit, std::size_t maxOutputBytes,
                                    std::uint64_t maxExtraMemoryBytes) {
    const std::string directory = directoryOfLoadingBinary();
    if (directory.empty())
        return ContainedResult();
    return runWorker(directory + "\\" + kContainedWorkerName, request, timeLimit, maxOutputBytes,
                     maxExtraMemoryBytes);
}

bool containedMemoryLimitApplies() { return false; }

}  // namespace zelplatform
