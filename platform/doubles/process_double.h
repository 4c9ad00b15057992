#pragma once

// A process runner for tests: records every request and answers a
// prepared result without running anything.

#include "zelplatform/process.h"

#include <functional>
#include <vector>

namespace zelplatform {

class RecordingProcessRunner : public ProcessRunner {
public:
    std::vector<ProcessRequest> requests;
    // The answer to every request; `respond`, when set, answers instead.
    ProcessResult answer = [] {
        ProcessResult r;
        r.state = ProcessResult::State::kExited;
        r.exitStatus = 0;
        return r;
    }();
    std::function<ProcessResult(const ProcessRequest&)> respond;

    ProcessResult run(const ProcessRequest& request) override {
        requests.push_back(request);
        return respond ? respond(request) : answer;
    }
};

}  // namespace zelplatform
