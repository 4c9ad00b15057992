// Other programs are not started in this build yet: a run reports that it
// could not start.

#include "zelplatform/process.h"

namespace zelplatform {

namespace {

class NoProcessRunner : public ProcessRunner {
public:
    ProcessResult run(const ProcessRequest&) override {
        ProcessResult result;
        result.state = ProcessResult::State::kNotStarted;
        result.error = "other programs are not started in this build";
        return result;
    }
};

}  // namespace

std::unique_ptr<ProcessRunner> createProcessRunner() { return std::make_unique<NoProcessRunner>(); }

bool programIsAvailable(const std::string&) { return false; }

}  // namespace zelplatform
