/*
 * Runs small pieces of work through runContained() and checks how each ending is classified and
 * what output comes back. The work reports through the writer it is handed, under limits on time,
 * output size and, in one test, memory. Output is handed over only when the work finished; other
 * endings give an outcome and leave the calling process running.
 */
#include "zelplatform/contained_run.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>
#include <unistd.h>

namespace zelplatform {
namespace {

using namespace std::chrono_literals;

TEST(RunContained, HandsBackOnlyTheAnswerOfWorkThatFinished) {
    int changedInside = 0;
    const std::string big(200000, 'x');  // more than a pipe holds at once
    ContainedResult r = runContained(
        [&](const ContainedWriter& write) {
            changedInside = 1;
            // The second write is tried only if the first succeeded. The total of 200003 bytes
            // stays below the limit of 1048576.
            return write("ok:", 3) && write(big.data(), big.size());
        },
        5s, 1 << 20);
    EXPECT_EQ(r.outcome, ContainedOutcome::Finished);
    EXPECT_EQ(r.output.size(), 3 + big.size());
    EXPECT_EQ(std::string(r.output.begin(), r.output.begin() + 3), "ok:");
    EXPECT_EQ(changedInside, 0) << "the caller's memory is untouched";

    // A caller that ignores SIGCHLD never sees the exit status; the answer
    // still counts.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGCHLD, &ignore, &previous);
    ContainedResult unseen = runContained([](const ContainedWriter& write) { return write("y", 1); }, 5s, 10);
    // Writes a byte before dying, so output alone must not pass for success. The exact outcome is
    // left open, because the exit status can't be seen here.
    ContainedResult crashed = runContained([](const ContainedWriter& write) -> bool { write("y", 1); std::abort(); }, 5s, 10);
    // The signal setting is process-wide and would otherwise carry over into later tests.
    sigaction(SIGCHLD, &previous, nullptr);
    EXPECT_EQ(unseen.outcome, ContainedOutcome::Finished);
    EXPECT_EQ(std::string(unseen.output.begin(), unseen.output.end()), "y");
    EXPECT_NE(crashed.outcome, ContainedOutcome::Finished);
}

// The first case writes a byte and then fails, which shows that partial output is dropped. The
// last returns true once a write is refused, yet must count as too much output: 100 writes of 10
// bytes fill the limit of 1000.
TEST(RunContained, FaultsHangsAndFloodsEndTheWorkNotTheCaller) {
    struct Case {
        const char* what;
        std::function<bool(const ContainedWriter&)> work;
        ContainedOutcome expected;
    } cases[] = {
        {"returns false", [](const ContainedWriter& w) { w("x", 1); return false; }, ContainedOutcome::Failed},
        {"throws", [](const ContainedWriter&) -> bool { throw std::runtime_error("no"); }, ContainedOutcome::Failed},
        {"aborts", [](const ContainedWriter&) -> bool { std::abort(); }, ContainedOutcome::Crashed},
        {"hangs", [](const ContainedWriter&) -> bool { for (;;) pause(); }, ContainedOutcome::TimedOut},
        {"floods", [](const ContainedWriter& w) { for (;;) if (!w("0123456789", 10)) return true; },
         ContainedOutcome::TooMuchOutput},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto start = std::chrono::steady_clock::now();
        ContainedResult r = runContained(c.work, 300ms, 1000);
        EXPECT_EQ(r.outcome, c.expected);
        EXPECT_TRUE(r.output.empty());
        // Far above the 300 ms limit, to leave room for a slow machine, but still short enough to
        // catch a hang.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    }
}

TEST(RunContained, AMemoryBoundMakesLargeAllocationsFail) {
    if (!containedMemoryLimitApplies())
        GTEST_SKIP() << "not applied with address sanitizing";
    ContainedResult r = runContained(
        [](const ContainedWriter& write) {
            // Asks for 1 GiB under a bound of 64 MiB. The exception leaves the work, so the
            // outcome is Failed, as in the throwing case above, and not Crashed.
            std::vector<char> big(std::size_t(1) << 30);  // throws past the bound
            return write(big.data(), 1);
        },
        5s, 10, 64u << 20);
    EXPECT_EQ(r.outcome, ContainedOutcome::Failed);
}

}  // namespace
}  // namespace zelplatform
