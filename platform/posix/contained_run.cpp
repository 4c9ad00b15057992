#include "zelplatform/contained_run.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <csignal>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelplatform {

namespace {

using Clock = std::chrono::steady_clock;

// Ends the answer of work that finished. The exit status alone cannot be
// trusted: a host that ignores SIGCHLD never gets to see it.
constexpr char kFinished[8] = {'\0', 'Z', 'E', 'L', 'D', 'O', 'N', 'E'};

bool writeAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryLimitApplies = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMemoryLimitApplies = false;
#else
constexpr bool kMemoryLimitApplies = true;
#endif
#else
constexpr bool kMemoryLimitApplies = true;
#endif

// The address space the process has mapped now, or 0 when unknown.
std::uint64_t mappedBytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    unsigned long long pages = 0;
    const bool ok = std::fscanf(f, "%llu", &pages) == 1;
    std::fclose(f);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return ok && pageSize > 0 ? pages * std::uint64_t(pageSize) : 0;
}

void limitMemory(std::uint64_t extra) {
    const std::uint64_t now = mappedBytes();
    if (extra == 0 || now == 0 || !kMemoryLimitApplies)
        return;
    const rlim_t limit = rlim_t(now + extra);
    rlimit bound{limit, limit};
    setrlimit(RLIMIT_AS, &bound);
}

[[noreturn]] void runChild(int fd, const std::function<bool(const ContainedWriter&)>& work,
                           std::uint64_t maxExtraMemoryBytes) {
    // A crash here must leave no core file behind, and a closed pipe must
    // end the write rather than the process silently.
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    limitMemory(maxExtraMemoryBytes);
    std::signal(SIGPIPE, SIG_IGN);
    bool ok = false;
    try {
        ok = work([fd](const void* data, std::size_t size) { return writeAll(fd, data, size); }) &&
             writeAll(fd, kFinished, sizeof kFinished);
    } catch (...) {
        ok = false;
    }
    // _exit: the copy must not run the caller's exit handlers or flush its
    // buffered output a second time.
    _exit(ok ? 0 : 1);
}

int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : left > INT32_MAX ? INT32_MAX : int(left);
}

// A descriptor that becomes readable when the child ends, or -1 where the
// system has none (before Linux 5.3).
int openProcessHandle(pid_t pid) {
#ifdef SYS_pidfd_open
    return int(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// Waits for the child to end until the deadline; kills it after that. The
// pipe has closed by now, so the child is on its way out: it is waited for
// on its process handle, or polled at short and growing intervals.
int reap(pid_t pid, Clock::time_point deadline, bool& killed) {
    int status = 0;
    const int handle = openProcessHandle(pid);
    useconds_t pause = 50;
    for (;;) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            break;
        if (r < 0 && errno != EINTR) {
            status = -1;
            break;
        }
        if (remainingMs(deadline) == 0 && !killed) {
            kill(pid, SIGKILL);
            killed = true;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        if (handle >= 0) {
            pollfd p{handle, POLLIN, 0};
            poll(&p, 1, remainingMs(deadline));
        } else {
            usleep(pause);
            pause = std::min<useconds_t>(pause * 2, 1000);
        }
    }
    if (handle >= 0)
        close(handle);
    return status;
}

}  // namespace

bool containedMemoryLimitApplies() { return kMemoryLimitApplies; }

ContainedResult runContained(const std::function<bool(const ContainedWriter&)>& work,
                             std::chrono::milliseconds timeLimit, std::size_t maxOutputBytes,
                             std::uint64_t maxExtraMemoryBytes) {
    ContainedResult result;
    const Clock::time_point deadline = Clock::now() + timeLimit;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return result;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return result;
    }
    if (pid == 0) {
        close(fds[0]);
        runChild(fds[1], work, maxExtraMemoryBytes);
    }
    close(fds[1]);

    bool killed = false;
    bool tooMuch = false;
    char buffer[65536];
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, remainingMs(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {  // the time is up
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (result.output.size() + std::size_t(n) > maxOutputBytes + sizeof kFinished) {
            kill(pid, SIGKILL);
            killed = true;
            tooMuch = true;
            break;
        }
        result.output.insert(result.output.end(), buffer, buffer + n);
    }
    close(fds[0]);

    const int status = reap(pid, deadline, killed);
    const bool finished = result.output.size() >= sizeof kFinished &&
                          std::equal(result.output.end() - sizeof kFinished, result.output.end(), kFinished);
    if (tooMuch)
        result.outcome = ContainedOutcome::TooMuchOutput;
    else if (killed)
        result.outcome = ContainedOutcome::TimedOut;
    else if (finished && (status < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0)))
        result.outcome = ContainedOutcome::Finished;
    else if (status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 1)
        result.outcome = ContainedOutcome::Failed;
    else
        result.outcome = ContainedOutcome::Crashed;
    if (result.outcome == ContainedOutcome::Finished)
        result.output.resize(result.output.size() - sizeof kFinished);
    else
        result.output.clear();
    return result;
}

ContainedResult runContainedRequest(const std::vector<std::uint8_t>& request, const ContainedRequestWork& work,
                                    std::chrono::milliseconds timeLimit, std::size_t maxOutputBytes,
                                    std::uint64_t maxExtraMemoryBytes) {
    // The copy starts with the caller's memory, the request bytes included.
    return runContained([&](const ContainedWriter& write) { return work(request, write); }, timeLimit,
                        maxOutputBytes, maxExtraMemoryBytes);
}

}  // namespace zelplatform
