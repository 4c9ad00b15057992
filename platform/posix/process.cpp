/*
 * Starts programs without a shell and follows them until they exit, exceed a time limit or are
 * left to run on. One loop in run reads the output pipes, checks for the exit and watches the
 * clock, so neither a full pipe nor a silent program stalls it. Children left running go into a
 * list shared by all runners under a mutex, which the next run clears of ended ones.
 * programIsAvailable searches PATH on its own and starts nothing.
 */
#include "zelplatform/process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <mutex>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace zelplatform {

namespace {

// An entry in extra replaces the inherited one of the same name: with "LC_ALL=C" given, an
// inherited "LC_ALL=de_DE" is dropped. Without this the child would get both, and which one counts
// would depend on the program.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> out;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& x : extra)
            if (x.substr(0, x.find('=')) == name)
                replaced = true;
        if (!replaced)
            out.push_back(entry);
    }
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

// Owns both ends; a closed end is -1, so closing twice does nothing. Close-on-exec keeps the ends
// out of other programs started meanwhile, while the copies that dup2 makes in the child stay open
// there.
class Pipe {
public:
    Pipe() {
        if (::pipe2(fds_, O_CLOEXEC) != 0)
            fds_[0] = fds_[1] = -1;
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    bool ok() const { return fds_[0] >= 0; }
    int readEnd() const { return fds_[0]; }
    int writeEnd() const { return fds_[1]; }
    void closeRead() {
        if (fds_[0] >= 0)
            ::close(fds_[0]);
        fds_[0] = -1;
    }
    void closeWrite() {
        if (fds_[1] >= 0)
            ::close(fds_[1]);
        fds_[1] = -1;
    }

private:
    int fds_[2];
};

// Programs left to run on their own stay our children. No thread waits
// for them (a loaded module could be unloaded under it); each later run
// reaps those that have ended, so at most a few linger as zombies.
std::mutex detachedMutex;
std::vector<pid_t> detached;

void reapLater(pid_t pid) {
    std::lock_guard<std::mutex> guard(detachedMutex);
    detached.push_back(pid);
}

void reapEnded() {
    std::lock_guard<std::mutex> guard(detachedMutex);
    for (auto it = detached.begin(); it != detached.end();) {
        int status;
        const pid_t done = ::waitpid(*it, &status, WNOHANG);
        // ECHILD means that the child was already reaped elsewhere, so its entry is dropped as
        // well.
        if (done == *it || (done < 0 && errno == ECHILD))
            it = detached.erase(it);
        else
            ++it;
    }
}

void fillStatus(int status, ProcessResult* result) {
    if (WIFEXITED(status)) {
        result->state = ProcessResult::State::kExited;
        result->exitStatus = WEXITSTATUS(status);
    } else {
        result->state = ProcessResult::State::kSignalled;
        result->signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
}

class PosixProcessRunner : public ProcessRunner {
public:
    ProcessResult run(const ProcessRequest& request) override {
        reapEnded();
        ProcessResult result;
        if (request.arguments.empty() || request.arguments[0].empty()) {
            result.error = "no program given";
            return result;
        }
        // A program that may outlive this call gets no pipes, since nobody would read them after
        // run returns.
        const bool capture = request.captureOutput && request.detachAfterSeconds < 0;
        Pipe out, err;
        if (capture && (!out.ok() || !err.ok())) {
            result.error = std::string("pipe: ") + std::strerror(errno);
            return result;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // A program that asks for input sees the end of file at once instead of waiting on the
        // terminal.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (capture) {
            posix_spawn_file_actions_adddup2(&actions, out.writeEnd(), STDOUT_FILENO);
            posix_spawn_file_actions_adddup2(&actions, err.writeEnd(), STDERR_FILENO);
        }
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // Its own process group, so that a time limit ends what it started.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        // Zero makes the child's own process id its group id, which is what lets the kill of -pid
        // below reach the whole group.
        posix_spawnattr_setpgroup(&attributes, 0);
        // Blocked and ignored signals are inherited across exec. The child therefore starts with
        // nothing blocked and with default actions for these three, whatever this process has set.
        sigset_t none, defaults;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGQUIT);
        posix_spawnattr_setsigdefault(&attributes, &defaults);

        std::vector<char*> argv;
        for (const std::string& a : request.arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // envp points into these strings and argv into the request, so both have to stay unchanged
        // until the spawn call returns.
        std::vector<std::string> env = mergedEnvironment(request.environment);
        std::vector<char*> envp;
        for (const std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);

        pid_t pid = -1;
        const int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        // posix_spawnp returns the error number itself, so the message is built from that and not
        // from errno.
        if (spawned != 0) {
            result.error = request.arguments[0] + ": " + std::strerror(spawned);
            return result;
        }
        // While this process held a write end open, reading would never reach the end of file,
        // even after the child had gone.
        out.closeWrite();
        err.closeWrite();

        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        // Detaching takes precedence over the time limit. A detach time of 0 detaches at the first
        // check that finds the program still running, whereas a time limit of 0 means no limit.
        const int limit = request.detachAfterSeconds >= 0 ? request.detachAfterSeconds : request.timeLimitSeconds;
        const bool limited = request.detachAfterSeconds >= 0 || request.timeLimitSeconds > 0;
        int status = 0;
        bool exited = false;
        for (;;) {
            int waitMs = 50;
            if (capture && (out.readEnd() >= 0 || err.readEnd() >= 0)) {
                pollfd fds[2];
                nfds_t n = 0;
                if (out.readEnd() >= 0)
                    fds[n++] = {out.readEnd(), POLLIN, 0};
                if (err.readEnd() >= 0)
                    fds[n++] = {err.readEnd(), POLLIN, 0};
                // Output has to be read while the program runs: a pipe holds a limited amount, and
                // a child blocked on a full one would never exit.
                if (::poll(fds, n, waitMs) > 0) {
                    for (nfds_t i = 0; i < n; ++i) {
                        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                            continue;
                        char buffer[4096];
                        const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
                        const bool isOut = fds[i].fd == out.readEnd();
                        // End of file or a real error closes that end, which drops it from the
                        // next poll; an interrupted read is tried again in the next round.
                        if (got > 0)
                            (isOut ? result.standardOutput : result.standardError).append(buffer, std::size_t(got));
                        else if (got == 0 || errno != EINTR)
                            isOut ? out.closeRead() : err.closeRead();
                    }
                }
                // Notes that poll has already done the waiting, so the loop goes round without the
                // sleep as long as a pipe is open.
                waitMs = 0;
            }
            // The exit of the child ends the loop, not the end of its output, because a program it
            // started may keep the pipes open.
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                exited = true;
                break;
            }
            // Checked after the exit, so a program that ended just in time is reported with its
            // status and not as timed out or detached.
            if (limited && Clock::now() - start >= std::chrono::seconds(limit)) {
                if (request.detachAfterSeconds >= 0) {
                    result.state = ProcessResult::State::kDetached;
                    reapLater(pid);
                    return result;
                }
                ::kill(-pid, SIGKILL);
                ::kill(pid, SIGKILL);
                // Waits for the killed child so that no zombie remains. Output read before the
                // limit stays in the result.
                while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
                result.state = ProcessResult::State::kTimedOut;
                return result;
            }
            if (waitMs == 0 && capture && (out.readEnd() >= 0 || err.readEnd() >= 0))
                continue;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The program ended; what it wrote last is still in the pipes. A
        // program it left running may hold them open, so nothing waits here.
        if (capture) {
            for (int fd : {out.readEnd(), err.readEnd()})
                if (fd >= 0)
                    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            char buffer[4096];
            ssize_t got;
            while (out.readEnd() >= 0 && (got = ::read(out.readEnd(), buffer, sizeof buffer)) > 0)
                result.standardOutput.append(buffer, std::size_t(got));
            while (err.readEnd() >= 0 && (got = ::read(err.readEnd(), buffer, sizeof buffer)) > 0)
                result.standardError.append(buffer, std::size_t(got));
        }
        if (exited)
            fillStatus(status, &result);
        return result;
    }
};

}  // namespace

std::unique_ptr<ProcessRunner> createProcessRunner() { return std::make_unique<PosixProcessRunner>(); }

// A name with a slash is tested as a path without a search, as when a program is started.
// Otherwise the folders in PATH are tried in order.
bool programIsAvailable(const std::string& program) {
    if (program.empty())
        return false;
    if (program.find('/') != std::string::npos)
        return ::access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // Less or equal, so that an empty entry after a final colon is visited too: "/bin:" gives
    // "/bin" and then the current folder.
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string dir = list.substr(start, end - start);
        // By convention an empty PATH entry stands for the current folder.
        if (dir.empty())
            dir = ".";
        const std::string candidate = dir + "/" + program;
        struct stat st;
        // Folders usually carry the execute permission too, so the candidate must also be a
        // regular file.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

}  // namespace zelplatform
