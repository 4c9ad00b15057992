/*
 * Tests the desktop mail client, which sends a message by running xdg-email. The client gets a
 * recording runner that keeps each request and hands back the answer a test sets, so both the
 * command line and the mapping of results can be checked. Real files are made in a new folder for
 * each test, and XDG_CACHE_HOME points into it because the client puts its copies of awkwardly
 * named files there. The earlier value of that variable is put back afterwards.
 */
#include "zelplatform/mail.h"

#include "../../platform/doubles/process_double.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace zelplatform {
namespace {

namespace fs = std::filesystem;

class DesktopMailTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array.
        char name[] = "/tmp/zel-mail-test-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        // The value is copied into savedCache before setenv, which may make the returned pointer
        // stale. The flag tells a variable that was unset from one that was empty.
        const char* old = std::getenv("XDG_CACHE_HOME");
        if (old)
            savedCache = old, hadCache = true;
        setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
    }
    void TearDown() override {
        if (hadCache)
            setenv("XDG_CACHE_HOME", savedCache.c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
        fs::remove_all(folder);
    }
    // Creates a file whose content names it and returns its path widened byte by byte. That is
    // right for ASCII names only; the cast keeps a byte above 0x7F from being sign-extended.
    std::u16string Make(const std::string& name) {
        const fs::path p = folder / name;
        // The unnamed stream closes at the end of the statement, so the content is on disk before
        // a client reads it.
        std::ofstream(p) << "ZEL " << name;
        std::u16string wide;
        for (char c : p.string())
            wide += char16_t(static_cast<unsigned char>(c));
        return wide;
    }
    static std::vector<std::string> Attached(const ProcessRequest& r) {
        std::vector<std::string> out;
        // Stopping one short of the end leaves room for the value after each option, and comparing
        // i + 1 avoids a wrap when there are no arguments.
        for (std::size_t i = 0; i + 1 < r.arguments.size(); ++i)
            if (r.arguments[i] == "--attach")
                out.push_back(r.arguments[i + 1]);
        return out;
    }

    fs::path folder;
    std::string savedCache;
    bool hadCache = false;
    RecordingProcessRunner runner;
};

TEST_F(DesktopMailTest, HandsSubjectBodyAndPathsAsSeparateArguments) {
    MailMessage m{u"a.zel", u"note", {Make("a.zel"), Make("b c.zel")}};
    const MailResult r = createDesktopMailClient(runner, 5)->send(m);
    EXPECT_EQ(r.outcome, MailOutcome::kHandedOver);
    ASSERT_EQ(runner.requests.size(), 1u);
    const ProcessRequest& q = runner.requests[0];
    // Only the start of the command line is fixed here; the attachments after it are compared
    // separately. The space in "b c.zel" needs no copy, so that path goes as it is.
    const std::vector<std::string> start = {"xdg-email", "--utf8", "--subject", "a.zel", "--body", "note"};
    EXPECT_TRUE(std::equal(start.begin(), start.end(), q.arguments.begin()));
    EXPECT_EQ(Attached(q), (std::vector<std::string>{(folder / "a.zel").string(), (folder / "b c.zel").string()}));
    EXPECT_EQ(q.detachAfterSeconds, 5);
}

TEST_F(DesktopMailTest, SendsGarblingNamesAsPlainCopiesInAnOwnerOnlyFolder) {
    for (const std::string name : {"a,b.zel", "q\"uote.zel", "ap'os.zel", "back\\slash.zel", "new\nline.zel"}) {
        // Without this, at(0) would still return the request of the first name.
        runner.requests.clear();
        const MailResult r = createDesktopMailClient(runner)->send(MailMessage{u"s", u"b", {Make(name)}});
        EXPECT_EQ(r.outcome, MailOutcome::kHandedOver) << name;
        EXPECT_TRUE(r.leftOut.empty());
        const std::vector<std::string> attached = Attached(runner.requests.at(0));
        ASSERT_EQ(attached.size(), 1u);
        EXPECT_TRUE(isPlainMailPath(attached[0])) << attached[0];
        // Finding the text at position 0 means that the path starts with the cache folder.
        EXPECT_EQ(attached[0].rfind((folder / "cache" / "zel" / "mail").string(), 0), 0u);
        std::ifstream copy(attached[0]);
        std::string content((std::istreambuf_iterator<char>(copy)), {});
        // The content holds the original name, so it proves that the right file was copied under
        // the plain one.
        EXPECT_EQ(content, "ZEL " + name);
        struct stat st;
        ASSERT_EQ(stat(fs::path(attached[0]).parent_path().c_str(), &st), 0);
        // The mask drops the file type bits and leaves the permissions.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_TRUE(fs::exists(folder / name));  // the original is untouched
    }
}

// The exit status counts only for kExited. Status 3 is treated like a program that did not start,
// other failures as kFailed, and a program still running when it is detached as a message handed
// over.
TEST_F(DesktopMailTest, TellsTheOutcomesApart) {
    struct Case {
        ProcessResult::State state;
        int status;
        MailOutcome outcome;
    } cases[] = {
        {ProcessResult::State::kExited, 0, MailOutcome::kHandedOver},
        {ProcessResult::State::kDetached, -1, MailOutcome::kHandedOver},
        {ProcessResult::State::kExited, 3, MailOutcome::kNoClient},
        {ProcessResult::State::kNotStarted, -1, MailOutcome::kNoClient},
        {ProcessResult::State::kExited, 4, MailOutcome::kFailed},
        {ProcessResult::State::kSignalled, -1, MailOutcome::kFailed},
    };
    for (const Case& c : cases) {
        runner.answer.state = c.state;
        runner.answer.exitStatus = c.status;
        EXPECT_EQ(createDesktopMailClient(runner)->send(MailMessage{u"s", u"b", {Make("a.zel")}}).outcome, c.outcome);
    }
    EXPECT_FALSE(mailClientIsDone(MailOutcome::kHandedOver));
    EXPECT_TRUE(mailClientIsDone(MailOutcome::kCancelled));
}

// A relative path and a lone surrogate, which has no UTF-8 form, are both dropped. With no
// attachment left the send fails before the runner is asked.
TEST_F(DesktopMailTest, LeavesOutWhatCannotBeNamed) {
    const MailResult r = createDesktopMailClient(runner)->send(MailMessage{u"s", u"b", {u"relative.zel", u"/x\xD800"}});
    EXPECT_EQ(r.leftOut.size(), 2u);
    EXPECT_EQ(r.outcome, MailOutcome::kFailed);
    EXPECT_TRUE(runner.requests.empty());
}

}  // namespace
}  // namespace zelplatform
