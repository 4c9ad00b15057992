// The Simple MAPI mail client of the Windows build, with a double of the
// mail client's library that records what it is handed.
#ifdef _WIN32

#include "zelplatform/files.h"
#include "zelplatform/mail.h"

#include "../../platform/win32/mail_mapi.h"
#include "../../platform/win32/wide_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zelplatform {
namespace {

// ZEL_BUILD_DIR is set by the build, so the double has to be built into its bin folder before
// these tests run.
std::string doubleLibrary() { return std::string(ZEL_BUILD_DIR) + "/bin/zel_mapi_double.dll"; }

// A path of `bytes` bytes in every code page.
std::u16string pathOfLength(std::size_t bytes) {
    // All characters are ASCII, so bytes and characters count the same. Head and tail take 5 and 4
    // of them, so pathOfLength(260) holds 251 letters p. The argument must be at least 9, or the
    // unsigned subtraction wraps round.
    const std::u16string head = u"C:\\x\\";
    const std::u16string tail = u".zel";
    return head + std::u16string(bytes - head.size() - tail.size(), u'p') + tail;
}

// The tests steer the double through two environment variables: one names the file it writes its
// record to, the other the code it answers with. Both are process-wide, so they are set before a
// send and cleared after each test.
class MapiMailTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty name means that no file could be made. A fatal failure in SetUp skips the test
        // body, while TearDown still runs.
        record = createTemporaryFile("zel-mapi-");
        ASSERT_FALSE(record.empty());
        ASSERT_EQ(setenv("ZEL_MAPI_DOUBLE_RECORD", record.c_str(), 1), 0);
        // An answer left over in the environment would change the outcome of the tests that expect
        // kFinished without setting a code.
        unsetenv("ZEL_MAPI_DOUBLE_RESULT");
        note.body = u"The attached packages.";
    }
    void TearDown() override {
        unsetenv("ZEL_MAPI_DOUBLE_RECORD");
        unsetenv("ZEL_MAPI_DOUBLE_RESULT");
        removeFile(record);
    }

    // Makes a new client for each message, so nothing a client holds can carry over from one send
    // to the next.
    MailResult send(MailMessage message) { return createMapiMailClient(doubleLibrary())->send(message); }

    // What the double was handed; empty when it was not called.
    std::string received() const {
        // A record that cannot be opened reads as empty too. The binary mode keeps the line ends
        // as the double wrote them.
        std::string text;
        if (std::FILE* in = openFile(record, "rb")) {
            char buffer[4096];
            // A short last piece is still appended; the loop ends only when a read yields nothing.
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
                text.append(buffer, n);
            std::fclose(in);
        }
        return text;
    }

    // Asks the conversion under test about the code page in use. Under one that can spell the
    // check mark, such as UTF-8, the tests of lossy names have nothing to show and skip
    // themselves.
    static bool checkMarkIsLossy() { return ansiOf(L"\u2713").lossy; }

    std::string record;
    // Has a body but no subject and no files; the tests copy it and add what they need.
    MailMessage note;
};

TEST_F(MapiMailTest, TwoPackagesGoWithTheSubjectNoteAndNoRecipients) {
    MailMessage message = note;
    message.subject = u"a.zel";
    message.subjectIsFirstFileName = true;
    message.attachments = {u"C:\\x\\a.zel", u"C:\\x\\b.zel"};
    const MailResult result = send(message);
    EXPECT_EQ(result.outcome, MailOutcome::kFinished);
    EXPECT_TRUE(result.leftOut.empty());
    // Both descriptors at the stride of the 64-bit structure: a shorter
    // one would put the second at the first's path pointer.
    EXPECT_EQ(received(),
              "sizeof 40\n"
              "call session 0 ui 0 flags 9 reserved 0\n"
              "subject a.zel\n"
              "note The attached packages.\n"
              "recipients 0 originator none\n"
              "files 2\n"
              "file 0 reserved 0 flags 0 position 4294967295 type none\n"
              "path 0 C:\\x\\a.zel\n"
              "name 0 C:\\x\\a.zel\n"
              "file 1 reserved 0 flags 0 position 4294967295 type none\n"
              "path 1 C:\\x\\b.zel\n"
              "name 1 C:\\x\\b.zel\n");
}

// Six attachments go in and two come out. The rest are reported in leftOut, in the order of the
// message and in their original wide form.
TEST_F(MapiMailTest, PathsWithoutAFaithfulShortFormAreLeftOutAndTheOthersSent) {
    if (!checkMarkIsLossy())
        GTEST_SKIP() << "this code page spells the check mark";
    const std::u16string checkMark = u"C:\\x\\\u2713.zel";
    // A path of 259 bytes and its closing null fill 260, so 259 is the longest that goes and 260
    // the first that does not.
    const std::u16string tooLong = pathOfLength(260);
    const std::u16string longest = pathOfLength(259);
    // Read as null-terminated text, this path would end at c.zel and name another file. It is
    // joined from pieces because a literal with the null inside would be cut there.
    const std::u16string withNull = std::u16string(u"C:\\x\\c.zel") + u'\0' + u".txt";
    MailMessage message = note;
    // This is the name of the first attachment, which is going to be left out, so the subject has
    // to change with it.
    message.subject = u"\u2713.zel";
    message.subjectIsFirstFileName = true;
    message.attachments = {checkMark, tooLong, u"C:\\x\\b.zel", u"", withNull, longest};
    const MailResult result = send(message);
    EXPECT_EQ(result.outcome, MailOutcome::kFinished);
    EXPECT_EQ(result.leftOut, (std::vector<std::u16string>{checkMark, tooLong, u"", withNull}));
    const std::string got = received();
    // The subject follows the first file that went.
    EXPECT_NE(got.find("subject b.zel\n"), std::string::npos) << got;
    EXPECT_NE(got.find("files 2\n"), std::string::npos) << got;
    EXPECT_NE(got.find("path 0 C:\\x\\b.zel\n"), std::string::npos) << got;
    // Copying each 16-bit unit into a char loses nothing here, because the path is plain ASCII.
    const std::string longestName(longest.begin(), longest.end());
    EXPECT_NE(got.find("path 1 " + longestName + "\nname 1 " + longestName + "\n"), std::string::npos) << got;
}

// A message that loses all its attachments fails as a whole; it does not go out as a bare note.
// The empty record shows that the double was not called.
TEST_F(MapiMailTest, WithNoFileLeftNothingIsSent) {
    if (!checkMarkIsLossy())
        GTEST_SKIP() << "this code page spells the check mark";
    MailMessage message = note;
    message.attachments = {u"C:\\x\\\u2713.zel"};
    const MailResult result = send(message);
    EXPECT_EQ(result.outcome, MailOutcome::kFailed);
    EXPECT_EQ(result.leftOut, message.attachments);
    EXPECT_EQ(received(), "");
}

// Subject and body are treated more gently than paths: a character the code page lacks makes a
// path unusable, but a text is sent in its nearest form.
TEST_F(MapiMailTest, TextsTheCodePageLacksGetItsBestForm) {
    if (!checkMarkIsLossy())
        GTEST_SKIP() << "this code page spells the check mark";
    MailMessage message;
    message.subject = u"Pl\u00E4ne \u2713";
    message.body = u"Sent \u2713";
    message.attachments = {u"C:\\x\\a.zel"};
    EXPECT_EQ(send(message).outcome, MailOutcome::kFinished);
    const std::string got = received();
    // The expected text comes from the same conversion, so the test holds in whichever code page
    // it runs.
    const std::string subject = bestAnsiOf(L"Pl\u00E4ne \u2713");
    // With an empty subject the search below would look for a bare "subject " line and prove
    // little.
    ASSERT_FALSE(subject.empty());
    EXPECT_NE(got.find("subject " + subject + "\n"), std::string::npos) << got;
    EXPECT_NE(got.find("note " + bestAnsiOf(L"Sent \u2713") + "\n"), std::string::npos) << got;
    // A caller's own subject stays; with none, the first file's name.
    message.subject.clear();
    EXPECT_EQ(send(message).outcome, MailOutcome::kFinished);
    EXPECT_NE(received().find("subject a.zel\n"), std::string::npos);
}

TEST_F(MapiMailTest, TheClientsAnswerBecomesTheOutcome) {
    const struct {
        const char* code;
        MailOutcome outcome;
    } cases[] = {
        {"0", MailOutcome::kFinished},
        {"1", MailOutcome::kCancelled},  // the user discarded the message
        {"2", MailOutcome::kFailed},
        {"11", MailOutcome::kFailed},  // an attachment was not found
    };
    MailMessage message = note;
    message.attachments = {u"C:\\x\\a.zel"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The double finds its answer in the environment, so this has to come before the send of
        // the same round.
        ASSERT_EQ(setenv("ZEL_MAPI_DOUBLE_RESULT", c.code, 1), 0);
        const MailResult result = send(message);
        EXPECT_EQ(result.outcome, c.outcome);
        if (c.outcome == MailOutcome::kFailed) {
            // A failure keeps the client's own number in its detail, "code 11" for the last row.
            EXPECT_NE(result.detail.find(std::string("code ") + c.code), std::string::npos) << result.detail;
        }
    }
}

// The first name cannot be loaded at all. The second is a system library that loads but has no
// mail function, so the lookup within it fails. Both end as kNoClient, not as kFailed.
TEST_F(MapiMailTest, WithoutTheLibraryOrItsFunctionThereIsNoClient) {
    MailMessage message = note;
    // The empty path would be reported as left out if the attachments were examined.
    message.attachments = {u"C:\\x\\a.zel", u""};
    for (const char* library : {"zel-no-such-mapi.dll", "kernel32.dll"}) {
        SCOPED_TRACE(library);
        const MailResult result = createMapiMailClient(library)->send(message);
        EXPECT_EQ(result.outcome, MailOutcome::kNoClient);
        // Nothing is looked at, so nothing is reported left out.
        EXPECT_TRUE(result.leftOut.empty());
    }
    EXPECT_EQ(received(), "");
}

// A lossy conversion yields no text at all, so a caller cannot use half a path by mistake. The
// last row shows why the flag is needed: an empty input also gives an empty text, but is not
// lossy.
TEST(AnsiText, OnlyCharactersOfTheirOwnInTheCodePageConvert) {
    const struct {
        unsigned codePage;
        std::wstring text;
        bool lossy;
        std::string ansi;
    } cases[] = {
        {1252, L"C:\\x\\Pl\u00E4ne.zel", false, "C:\\x\\Pl\xE4ne.zel"},
        {1252, L"\u2713.zel", true, ""},
        // A best fit ("A" for "\u0100") would name another file.
        {1252, L"\u0100.zel", true, ""},
        // The UTF-8 code page takes other flags: every character converts,
        // a lone surrogate does not.
        {65001, L"\u2713.zel", false, "\xE2\x9C\x93.zel"},
        {65001, std::wstring(1, wchar_t(0xD800)) + L".zel", true, ""},
        {1252, L"", false, ""},
    };
    for (const auto& c : cases) {
        // Several rows share a code page, so the distance from the start of the array tells which
        // one failed.
        SCOPED_TRACE(testing::Message() << c.codePage << " case " << (&c - cases));
        const AnsiText got = ansiOf(c.text, c.codePage);
        EXPECT_EQ(got.lossy, c.lossy);
        EXPECT_EQ(got.text, c.ansi);
    }
}

}  // namespace
}  // namespace zelplatform

#endif  // _WIN32
