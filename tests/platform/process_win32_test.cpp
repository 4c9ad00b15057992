// Programs started on Windows: each argument arrives as it was given, the
// program is found on PATH only, the environment is ours with additions,
// and a run owns what the program starts.
#ifdef _WIN32

#include "zelplatform/process.h"
#include "zelplatform/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace zelplatform {
namespace {

namespace fs = std::filesystem;

// The helper's first argument picks what it does, such as "args", "exit" or "spawn".
std::string helper() { return std::string(ZEL_BUILD_DIR) + "/bin/zel_process_helper.exe"; }

// The default limit turns a helper that hangs into a kTimedOut result, so it cannot block the
// whole test run.
ProcessResult run(std::vector<std::string> arguments, int timeLimit = 60) {
    ProcessRequest request;
    request.arguments = std::move(arguments);
    request.timeLimitSeconds = timeLimit;
    return createProcessRunner()->run(request);
}

// A scratch folder whose name has a space and a letter outside ASCII,
// removed with what is in it.
class Scratch {
public:
    // The process id in the name keeps test runs at the same time out of each other's folder.
    Scratch() : path_(fs::u8path(temporaryFolder() + "zel proc \xC3\xBC " + std::to_string(_getpid()))) {
        fs::create_directories(path_);
    }
    ~Scratch() {
        // A destructor must not throw, even when a program still holds a file in the folder.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // Takes and returns UTF-8. An empty name gives the folder itself with a separator at its end,
    // as used for PATH below.
    std::string operator/(const std::string& name) const { return (path_ / fs::u8path(name)).u8string(); }

private:
    fs::path path_;
};

// Set for the scope, then back to what it was. Wide, since our narrow
// environment is in the code page.
class ScopedVariable {
public:
    // The old value is copied first, because changing the environment can make the pointer from
    // _wgetenv stale.
    ScopedVariable(const wchar_t* name, const std::string& value) : name_(name) {
        if (const wchar_t* old = _wgetenv(name))
            old_ = old;
        // fs::u8path serves only to turn UTF-8 into wide text; the value need not be a path.
        _wputenv_s(name, fs::u8path(value).wstring().c_str());
    }
    // Setting an empty value removes a variable on Windows, so one that was not set before is
    // unset again.
    ~ScopedVariable() { _wputenv_s(name_, old_.c_str()); }

private:
    // Only the pointer is kept, so the name must outlive this object; the callers pass literals.
    const wchar_t* name_;
    std::wstring old_;
};

bool alive(const std::string& pid) { return run({helper(), "alive", pid}).exitStatus == 0; }

// Backslashes count as escapes on a Windows command line only in front of a quote. The rows
// therefore put them before a quote, at the end, and at the end of an argument with a space, where
// the last one would otherwise escape the closing quote.
TEST(Win32Process, EveryArgumentArrivesByteForByteForBothParsers) {
    const std::vector<std::string> arguments = {
        "plain",
        "with space",
        "",
        "quote\"inside",
        "\"",
        "\"\"",
        "trailing\\",
        "trailing two\\\\",
        "\\\\server\\share\\",
        "backslashes\\\\\"then quote",
        "\\\"",
        "&|<>^%PATH%!",
        "tab\there",
        "line\nbreak",
        "\xC3\xBC \xE2\x9C\x93 \xF0\x9F\x98\x80",  // ü, a check mark, one past the basic plane
        "-", "/c", "a b\\",
    };
    std::vector<std::string> command = {helper(), "args"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const ProcessResult result = run(command);
    ASSERT_EQ(result.state, ProcessResult::State::kExited) << result.error;
    ASSERT_EQ(result.exitStatus, 0);
    std::string once;
    // Each argument ends in a null, so empty ones and those with a line break stay distinct. The
    // whole list is expected twice, with a line break between.
    for (const std::string& a : arguments)
        once += a + '\0';
    EXPECT_EQ(result.standardOutput, once + "\n" + once);
}

TEST(Win32Process, AProgramInAFolderWithASpaceRunsByItsPath) {
    const Scratch scratch;
    const std::string copy = scratch / "helper copy.exe";
    fs::copy_file(fs::u8path(helper()), fs::u8path(copy));
    const ProcessResult result = run({copy, "args", "x"});
    ASSERT_EQ(result.state, ProcessResult::State::kExited) << result.error;
    // The length is given because the text has nulls inside; without it the string would end after
    // the first x.
    EXPECT_EQ(result.standardOutput, std::string("x\0\nx\0", 5));
}

TEST(Win32Process, NamesAreFoundOnPathOnlyAndBatchFilesAreRefused) {
    const Scratch scratch;
    fs::copy_file(fs::u8path(helper()), fs::u8path(scratch / "zelfound.exe"));
    std::ofstream(fs::u8path(scratch / "zelbatch.cmd")) << "@echo ran\r\n";
    {
        // Not found in the current folder, which is not on PATH.
        const fs::path before = fs::current_path();
        // The current folder belongs to the whole process, so it is put back before the checks.
        // Windows would also refuse to remove the scratch folder while it is current.
        fs::current_path(fs::u8path(scratch / ""));
        const ProcessResult result = run({"zelfound", "exit", "0"});
        const bool available = programIsAvailable("zelfound");
        fs::current_path(before);
        EXPECT_EQ(result.state, ProcessResult::State::kNotStarted);
        EXPECT_FALSE(available);
    }
    const wchar_t* path = _wgetenv(L"PATH");
    // The scratch folder goes in front of the old PATH. Declared after scratch, this is undone
    // before the folder is removed.
    const ScopedVariable onPath(L"PATH", scratch / "" + ";" + fs::path(path ? path : L"").u8string());
    EXPECT_TRUE(programIsAvailable("zelfound"));
    const ProcessResult found = run({"zelfound", "exit", "7"});
    EXPECT_EQ(found.state, ProcessResult::State::kExited) << found.error;
    EXPECT_EQ(found.exitStatus, 7);

    // In order: a batch file found on PATH, the same by its full path, an unknown name, a path to
    // no file, a name with a quote, an argument that is not UTF-8, and an empty name. Each must be
    // refused with a reason before anything starts.
    for (const std::vector<std::string>& refused : std::vector<std::vector<std::string>>{
             {"zelbatch.cmd"}, {scratch / "zelbatch.cmd"}, {"zel-no-such-program"}, {scratch / "nothing.exe"},
             {"quote\"d"}, {helper(), "bad \xFF utf-8"}, {""}}) {
        SCOPED_TRACE(refused[0]);
        const ProcessResult result = run(refused);
        EXPECT_EQ(result.state, ProcessResult::State::kNotStarted);
        EXPECT_FALSE(result.error.empty());
    }
    EXPECT_FALSE(programIsAvailable("zel-no-such-program"));
}

TEST(Win32Process, AddsToOurEnvironmentAndReplacesWithoutRegardToCase) {
    // The request does not mention this variable, so reading "kept" shows that our environment is
    // passed on.
    const ScopedVariable inherited(L"ZEL_TEST_INHERITED", "kept");
    const ScopedVariable replaced(L"ZEL_TEST_REPLACED", "old");
    const struct {
        const char* name;
        const char* value;
    } cases[] = {
        {"ZEL_TEST_ADDED", "a b=c \xC3\xBC"},
        {"ZEL_TEST_REPLACED", "new"},
        {"ZEL_TEST_INHERITED", "kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessRequest request;
        request.arguments = {helper(), "env", c.name};
        // The second entry is in lower case but must replace the variable set above in capitals;
        // the helper asks for it in capitals and gets "new".
        request.environment = {"ZEL_TEST_ADDED=a b=c \xC3\xBC", "zel_test_replaced=new"};
        const ProcessResult result = createProcessRunner()->run(request);
        EXPECT_EQ(result.state, ProcessResult::State::kExited) << result.error;
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.standardOutput, c.value);
    }
    ProcessRequest bad;
    bad.arguments = {helper(), "env", "PATH"};
    // An entry without an equals sign stops the start; it is not silently dropped.
    bad.environment = {"NOT AN ENTRY"};
    EXPECT_EQ(createProcessRunner()->run(bad).state, ProcessResult::State::kNotStarted);
}

TEST(Win32Process, ReportsTheExitStatus) {
    // 1000 does not fit in a byte, so it shows that the status is not cut to 8 bits.
    for (int status : {0, 1, 42, 255, 1000}) {
        SCOPED_TRACE(status);
        const ProcessResult result = run({helper(), "exit", std::to_string(status)});
        EXPECT_EQ(result.state, ProcessResult::State::kExited);
        EXPECT_EQ(result.exitStatus, status);
        EXPECT_EQ(result.succeeded(), status == 0);
    }
}

TEST(Win32Process, TheTimeLimitEndsTheProgramAndWhatItStarted) {
    const auto start = std::chrono::steady_clock::now();
    // The helper starts a child and prints its process id. That line must survive in the output
    // although the run is ended by the limit.
    const ProcessResult result = run({helper(), "spawn", "600000"}, 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(result.state, ProcessResult::State::kTimedOut);
    const std::string child = result.standardOutput.substr(0, result.standardOutput.find('\n'));
    ASSERT_FALSE(child.empty());
    // Ending only the helper would leave its child running.
    EXPECT_FALSE(alive(child));
}

// The child inherits the output pipes, so a runner that read until they closed would wait for the
// child. The run has to end with the helper, return the line already printed and take the child
// down too.
TEST(Win32Process, ARunEndsWhenItsProgramDoesEvenIfAChildHoldsThePipes) {
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult result = run({helper(), "spawn", "0"});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(result.state, ProcessResult::State::kExited);
    EXPECT_EQ(result.exitStatus, 0);
    const std::string child = result.standardOutput.substr(0, result.standardOutput.find('\n'));
    ASSERT_FALSE(child.empty());
    EXPECT_FALSE(alive(child));
}

TEST(Win32Process, CapturesLargeOutputOnBothStreamsWhole) {
    // More than a pipe holds, and 17 bytes past a multiple of 100000 so that the last piece is a
    // short one. A runner that emptied one stream before the other would stall here.
    const std::size_t size = 3000017;
    const ProcessResult result = run({helper(), "flood", std::to_string(size)});
    ASSERT_EQ(result.state, ProcessResult::State::kExited);
    EXPECT_EQ(result.exitStatus, 0);
    ASSERT_EQ(result.standardOutput.size(), size);
    EXPECT_EQ(result.standardError, result.standardOutput);
    // 99998 is 3846 times 26 plus 2, so the first piece ends in "cd", and the next starts again
    // with "ab".
    EXPECT_EQ(result.standardOutput.substr(99998, 4), "cdab");  // pieces of 100000 letters a to z
}

TEST(Win32Process, ADetachedProgramKeepsRunningOnItsOwn) {
    const Scratch scratch;
    const std::string pidFile = scratch / "pid";
    ProcessRequest request;
    request.arguments = {helper(), "pidfile", pidFile, "4000"};
    request.detachAfterSeconds = 1;
    request.timeLimitSeconds = 1;  // not applied to a program left on its own
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult result = createProcessRunner()->run(request);
    // The helper was given 4000, and the run must return well before it ends by itself.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_EQ(result.state, ProcessResult::State::kDetached);
    std::string pid;
    std::ifstream(fs::u8path(pidFile)) >> pid;
    ASSERT_FALSE(pid.empty());
    EXPECT_TRUE(alive(pid));
    // It ends by itself; the folder goes once it has.
    for (int i = 0; i < 200 && alive(pid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(alive(pid));

    // The same request still allows detaching after a second, but a program that ends sooner is
    // reported with its own status.
    request.arguments = {helper(), "exit", "3"};
    const ProcessResult quick = createProcessRunner()->run(request);
    EXPECT_EQ(quick.state, ProcessResult::State::kExited);
    EXPECT_EQ(quick.exitStatus, 3);
}

}  // namespace
}  // namespace zelplatform

#endif
