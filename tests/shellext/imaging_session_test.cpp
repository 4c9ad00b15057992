/*
 * Checks that an ImagingSession starts the single Tessa session with the codecs in the order of
 * CodecList, and that destroying it ends the session and removes its page file. Both tests steer
 * it through TMPDIR, which must be set before the session is constructed.
 */
#include "zelshell/imaging_session.h"

#include "tessa/codecs/CodecList.h"
#include "tessa/session/session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <typeinfo>

namespace ZELShell {
namespace {

// Makes a fresh folder and points TMPDIR at it until destruction. Declare it outside the session's
// scope, so that the folder can still be examined after the session has gone.
class PrivateTmp {
public:
    PrivateTmp() {
        char pattern[] = "/tmp/zel-imaging-XXXXXX";
        path_ = mkdtemp(pattern);
        setenv("TMPDIR", path_.c_str(), 1);
    }
    ~PrivateTmp() {
        unsetenv("TMPDIR");
        std::filesystem::remove_all(path_);
    }
    bool empty() const { return std::filesystem::is_empty(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

TEST(ImagingSession, RegistersTheBuildsCodecsInOrderAndLeavesNothingBehind) {
    PrivateTmp tmp;
    {
        const ImagingSession imaging;
        ASSERT_TRUE(imaging.started());
        Tessa::TESSASession* session = Tessa::TESSASession::instance();
        ASSERT_NE(session, nullptr);
        const Tessa::CodecList expected;
        ASSERT_EQ(session->numFormatCodecs(), expected.size());
        // Compares dynamic types, because the two lists hold separate codec objects.
        for (int i = 0; i < expected.size(); ++i)
            EXPECT_EQ(typeid(*session->formatCodec(i)), typeid(*expected.at(i))) << "codec " << i;
        EXPECT_EQ(session->descriptorRetention(), 1);
        EXPECT_FALSE(tmp.empty()) << "the page file is reserved";
    }
    EXPECT_EQ(Tessa::TESSASession::instance(), nullptr);
    EXPECT_TRUE(tmp.empty()) << "the page file is removed";
}

TEST(ImagingSession, WithoutATemporaryFolderNothingStarts) {
    setenv("TMPDIR", "/nonexistent/zel-imaging", 1);
    const ImagingSession imaging;
    unsetenv("TMPDIR");
    EXPECT_FALSE(imaging.started());
    EXPECT_EQ(Tessa::TESSASession::instance(), nullptr);
}

}  // namespace
}  // namespace ZELShell
