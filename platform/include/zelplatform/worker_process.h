#pragma once

// Runs risky work in a worker program where there is no copy of a running
// process to hand it to (Windows): the request goes to the worker's
// standard input as bytes and the answer comes back from its standard
// output. A crash, an abort, a hang past the time limit or memory use past
// the limit ends the worker only, and no worker outlives the call.

#include "zelplatform/contained_run.h"

#include <string>

namespace zelplatform {

// The worker program beside the module that runContainedRequest starts.
constexpr const char* kContainedWorkerName = "ZELThumbnailWorker.exe";

// `program` is a UTF-8 path. The worker exits with 0 when its answer is
// complete and 1 when the work failed; any other end counts as a crash.
// `maxMemoryBytes` above 0 bounds the memory the worker may commit.
ContainedResult runWorker(const std::string& program, const std::vector<std::uint8_t>& request,
                          std::chrono::milliseconds timeLimit, std::size_t maxOutputBytes,
                          std::uint64_t maxMemoryBytes);

// The worker's side, first of all: a fault that nothing handles ends the
// worker at once with the fault's code, with no error box and no debugger
// started for it (Wine starts its debugger, and the worker would wait for
// it until the time limit).
void endWorkerOnFaults();

// The worker's side: its whole standard input (at most `maxBytes`), and
// its answer written whole to its standard output, both in binary mode.
bool readWorkerRequest(std::vector<std::uint8_t>& request, std::size_t maxBytes);
bool writeWorkerAnswer(const void* data, std::size_t size);

}  // namespace zelplatform
