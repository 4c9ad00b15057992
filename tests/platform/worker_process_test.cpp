// The contained run of Windows: work in a worker program.
#ifdef _WIN32

#include "zelplatform/output_files.h"
#include "zelplatform/worker_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace zelplatform {
namespace {

std::string worker() { return std::string(ZEL_BUILD_DIR) + "/bin/zel_worker_double.exe"; }

ContainedResult run(const std::string& request, std::chrono::milliseconds limit = std::chrono::seconds(20),
                    std::uint64_t memory = 0) {
    return runWorker(worker(), std::vector<std::uint8_t>(request.begin(), request.end()), limit, 1 << 20, memory);
}

TEST(WorkerProcess, HandsBackOnlyTheAnswerOfAWorkerThatFinished) {
    const ContainedResult echoed = run("ehello");
    EXPECT_EQ(echoed.outcome, ContainedOutcome::Finished);
    EXPECT_EQ(std::string(echoed.output.begin(), echoed.output.end()), "hello");

    const struct {
        const char* request;
        ContainedOutcome outcome;
    } cases[] = {
        {"f", ContainedOutcome::Failed},
        {"a", ContainedOutcome::Crashed},
        {"b", ContainedOutcome::TooMuchOutput},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const ContainedResult result = run(c.request);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_TRUE(result.output.empty());
    }
}

TEST(WorkerProcess, AHangEndsTheWorkerAtTheTimeLimit) {
    const auto start = std::chrono::steady_clock::now();
    const ContainedResult result = run("h", std::chrono::milliseconds(500));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result.outcome, ContainedOutcome::TimedOut);
    EXPECT_LT(took, std::chrono::seconds(10));
}

TEST(WorkerProcess, MemoryPastTheLimitIsRefused) {
    const ContainedResult result = run("m", std::chrono::seconds(60), 64ull << 20);
    EXPECT_NE(result.outcome, ContainedOutcome::Finished);
    EXPECT_NE(result.outcome, ContainedOutcome::TimedOut);
}

TEST(WorkerProcess, TheWorkersTemporaryFilesAreRemovedAfterIt) {
    const ContainedResult result = run("t");
    ASSERT_EQ(result.outcome, ContainedOutcome::Finished);
    const std::string folder(result.output.begin(), result.output.end());
    EXPECT_NE(folder.find("zelworker-"), std::string::npos) << folder;
    EXPECT_FALSE(pathExists(folder + "\\left-behind.tmp"));
    EXPECT_FALSE(pathExists(folder));
}

TEST(WorkerProcess, AMissingProgramIsUnavailable) {
    EXPECT_EQ(runWorker(worker() + ".missing", {}, std::chrono::seconds(5), 16, 0).outcome,
              ContainedOutcome::Unavailable);
    EXPECT_EQ(runWorker("", {}, std::chrono::seconds(5), 16, 0).outcome, ContainedOutcome::Unavailable);
}

}  // namespace
}  // namespace zelplatform

#endif
