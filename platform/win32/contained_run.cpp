#include "zelplatform/contained_run.h"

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

bool containedMemoryLimitApplies() { return false; }

}  // namespace zelplatform
