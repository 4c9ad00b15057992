/*
 * Runs common command-line programs through the real process runner and checks what comes back:
 * arguments, output, exit status, time limit and detaching. Each test goes through RunProgram,
 * which fills in a request and makes a new runner for it. No shell stands in between unless a test
 * starts sh itself.
 */
#include "zelplatform/process.h"

#include <gtest/gtest.h>

#include <chrono>

namespace zelplatform {
namespace {

// The defaults ask for no time limit (0) and no detaching (-1).
ProcessResult RunProgram(std::vector<std::string> arguments, int timeLimit = 0, int detach = -1,
                  std::vector<std::string> environment = {}) {
    ProcessRequest request;
    request.arguments = std::move(arguments);
    request.timeLimitSeconds = timeLimit;
    request.detachAfterSeconds = detach;
    request.environment = std::move(environment);
    return createProcessRunner()->run(request);
}

TEST(ProcessRunnerTest, PassesArgumentsUnchangedWithoutAShell) {
    // Holds what a shell would split, expand or run; it must come back as typed.
    const std::string odd = "-a b;$(echo no)\n'\"*";
    const ProcessResult r = RunProgram({"printf", "%s|", odd, "two"});
    ASSERT_EQ(r.state, ProcessResult::State::kExited);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.standardOutput, odd + "|two|");
}

TEST(ProcessRunnerTest, CapturesBothStreamsStatusAndExtraEnvironment) {
    const ProcessResult r =
        RunProgram({"sh", "-c", "echo \"$ZEL_PROCESS_TEST\"; echo err >&2; exit 7"}, 0, -1, {"ZEL_PROCESS_TEST=set"});
    ASSERT_EQ(r.state, ProcessResult::State::kExited);
    EXPECT_EQ(r.exitStatus, 7);
    EXPECT_EQ(r.standardOutput, "set\n");
    EXPECT_EQ(r.standardError, "err\n");
}

TEST(ProcessRunnerTest, TimeLimitKillsAndDetachLeavesRunning) {
    // The two sleeps should cost about a second each. Waiting for the 30 seconds would break the
    // bound of ten.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunProgram({"sleep", "30"}, 1).state, ProcessResult::State::kTimedOut);
    EXPECT_EQ(RunProgram({"sleep", "3"}, 0, 1).state, ProcessResult::State::kDetached);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // A quick program is waited for even when it may be detached.
    const ProcessResult quick = RunProgram({"true"}, 0, 5);
    EXPECT_EQ(quick.state, ProcessResult::State::kExited);
}

TEST(ProcessRunnerTest, AMissingProgramIsNotStarted) {
    const ProcessResult r = RunProgram({"zel-no-such-program-here"});
    EXPECT_EQ(r.state, ProcessResult::State::kNotStarted);
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(programIsAvailable("zel-no-such-program-here"));
    EXPECT_TRUE(programIsAvailable("sh"));
}

}  // namespace
}  // namespace zelplatform
