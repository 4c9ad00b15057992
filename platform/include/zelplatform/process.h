#pragma once

// Running another program: always from an argument vector, never through a
// shell, so nothing in an argument can change what runs.

#include <memory>
#include <string>
#include <vector>

namespace zelplatform {

struct ProcessRequest {
    // arguments[0] is the program, looked up on PATH unless it holds a '/'.
    std::vector<std::string> arguments;
    // "NAME=value" entries added to (or replacing in) the inherited
    // environment, such as "LC_ALL=C".
    std::vector<std::string> environment;
    // Collect what the program writes; otherwise it writes to ours.
    bool captureOutput = true;
    // Seconds after which the program (and its process group) is killed;
    // 0 waits for ever.
    int timeLimitSeconds = 0;
    // Seconds after which a program still running is left to run on its
    // own (a mail client that a hand-off started); -1 never. Output is not
    // captured for such a program; it is reaped by a later run once it ends.
    int detachAfterSeconds = -1;
};

struct ProcessResult {
    enum class State {
        kExited,      // exitStatus holds its status
        kSignalled,   // ended by signal `signal`
        kTimedOut,    // killed at the time limit
        kDetached,    // still running after detachAfterSeconds, left alone
        kNotStarted,  // could not be started (not found, not executable); see error
    };
    State state = State::kNotStarted;
    int exitStatus = -1;
    int signal = 0;
    std::string standardOutput;
    std::string standardError;
    std::string error;

    bool succeeded() const { return state == State::kExited && exitStatus == 0; }
};

class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    virtual ProcessResult run(const ProcessRequest& request) = 0;
};

// Runs programs of this system for real. Standard input is /dev/null.
std::unique_ptr<ProcessRunner> createProcessRunner();

// True when `program` would be found on PATH (or exists, for a path).
bool programIsAvailable(const std::string& program);

}  // namespace zelplatform
