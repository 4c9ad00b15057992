#pragma once

// Runs risky work (decoding files from outside) where a crash, an abort or
// a hang cannot take the caller down: here in a short-lived copy of the
// process, which hands its answer back as bytes.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace zelplatform {

enum class ContainedOutcome {
    Finished,     // the work returned true; `output` holds what it wrote
    Failed,       // the work returned false or threw
    Crashed,      // it died on a signal (an abort, a fault) or exited oddly
    TimedOut,     // it ran past the time limit and was stopped
    TooMuchOutput,
    Unavailable,  // the copy could not be started
};

struct ContainedResult {
    ContainedOutcome outcome = ContainedOutcome::Unavailable;
    std::vector<std::uint8_t> output;
};

// Writes bytes of the answer; false when the caller stopped listening.
using ContainedWriter = std::function<bool(const void* data, std::size_t size)>;

// Runs `work` contained and waits at most `timeLimit` for it. Nothing the
// work changes in memory reaches the caller; only the bytes it writes, at
// most `maxOutputBytes` of them. With `maxExtraMemoryBytes` above 0 the
// work may take at most that much memory beyond what the copy starts with;
// past it allocations fail (not applied in builds with address sanitizing,
// which reserve address space of their own). The work must not rely on
// other threads of the caller, which do not run inside the copy.
ContainedResult runContained(const std::function<bool(const ContainedWriter&)>& work,
                             std::chrono::milliseconds timeLimit, std::size_t maxOutputBytes,
                             std::uint64_t maxExtraMemoryBytes = 0);

// The work as a request in bytes and its answer in bytes: everything the
// work needs travels in `request`, so that a worker process can serve it
// where copying the caller is not possible. Here the copy is handed the
// bytes; the outcome is as for runContained.
using ContainedRequestWork = std::function<bool(const std::vector<std::uint8_t>& request, const ContainedWriter&)>;
ContainedResult runContainedRequest(const std::vector<std::uint8_t>& request, const ContainedRequestWork& work,
                                    std::chrono::milliseconds timeLimit, std::size_t maxOutputBytes,
                                    std::uint64_t maxExtraMemoryBytes = 0);

// Whether maxExtraMemoryBytes is applied in this build.
bool containedMemoryLimitApplies();

}  // namespace zelplatform
