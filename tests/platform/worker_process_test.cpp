// The contained run of Windows: work in a worker program.
#ifdef _WIN32

#include "zelplatform/files.h"
#include "zelplatform/output_files.h"
#include "zelplatform/worker_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

namespace zelplatform {

// Outcomes by name in failure messages.
void PrintTo(ContainedOutcome outcome, std::ostream* out) {
    static const char* const names[] = {"Finished", "Failed", "Crashed", "TimedOut", "TooMuchOutput", "Unavailable"};
    const auto index = static_cast<std::size_t>(outcome);
    *out << (index < sizeof names / sizeof names[0] ? names[index] : "?");
}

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
        {"c", ContainedOutcome::Crashed},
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

// The double takes memory a step at a time and hangs when it was never
// stopped: a limit that does not hold shows as a time out.
TEST(WorkerProcess, MemoryPastTheLimitIsRefused) {
    const auto start = std::chrono::steady_clock::now();
    const ContainedResult result = run("m", std::chrono::seconds(20), 64ull << 20);
    EXPECT_EQ(result.outcome, ContainedOutcome::Failed);
    EXPECT_TRUE(result.output.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// Each way a worker can end ends it, and what it started, before the call
// returns: the files that the double and the copy it starts hold open,
// shared with no one, can be removed at once. The copy that "l" leaves
// holds the answer's pipe too, which must not keep the call waiting.
TEST(WorkerProcess, NoWorkerOutlivesTheCall) {
    const struct {
        const char* mode;
        std::uint64_t memory;
        ContainedOutcome outcome;
    } cases[] = {
        {"a", 0, ContainedOutcome::Crashed},
        {"c", 0, ContainedOutcome::Crashed},
        {"h", 0, ContainedOutcome::TimedOut},
        {"m", 64ull << 20, ContainedOutcome::Failed},
        {"l", 0, ContainedOutcome::Finished},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string held = createTemporaryFile("zelheld");
        ASSERT_FALSE(held.empty());
        ASSERT_TRUE(removeFile(held));  // the double makes it again
        const ContainedResult result = run(c.mode + held, std::chrono::seconds(5), c.memory);
        EXPECT_EQ(result.outcome, c.outcome);
        const std::string mode = c.mode;
        std::vector<std::string> files;
        if (mode != "l")
            files.push_back(held);
        if (mode == "h" || mode == "l")
            files.push_back(held + ".copy");
        for (const std::string& file : files) {
            EXPECT_TRUE(pathExists(file)) << file << " was never held";
            EXPECT_TRUE(removeFile(file)) << file << " is still held";
        }
    }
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
