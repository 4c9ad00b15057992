/*
 * Checks file replacement, the choice of temporary folder and the location of the running binary
 * against the real file system. ScratchFolder makes a fresh folder before a test body runs and
 * deletes it afterwards; both suites built on it are aliases of that one fixture. The replacement
 * tests call open, write and commit in that order, then read the target and count the folder's
 * entries to show whether a temporary file stayed behind.
 */
#include "zelplatform/module_location.h"
#include "zelplatform/replacing_file.h"
#include "zelplatform/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zelplatform {
namespace {

namespace fs = std::filesystem;

class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/zelplatform-test-XXXXXX";
        // mkdtemp replaces the X's in place, so the name must be a writable array and not a string
        // literal.
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
    }
    void TearDown() override { fs::remove_all(folder); }

    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The unnamed stream dies at the end of the statement, which flushes and closes the file
    // before the test goes on.
    static void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

    fs::path folder;
};

using ReplacingFileTest = ScratchFolder;

TEST_F(ReplacingFileTest, CommitReplacesTheTargetWhole) {
    const fs::path target = folder / "out.bmp";
    Write(target, "old");
    ReplacingFile file(target.string());
    ASSERT_TRUE(file.open()) << file.error();
    EXPECT_EQ(fs::path(file.temporaryPath()).parent_path(), folder);
    ASSERT_TRUE(file.write("new ", 4));
    ASSERT_TRUE(file.write("bytes", 5));
    EXPECT_EQ(Read(target), "old") << "nothing shows before the commit";
    ASSERT_TRUE(file.commit()) << file.error();
    EXPECT_EQ(Read(target), "new bytes");
    // One entry means the target alone: the temporary file is gone after the commit.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(ReplacingFileTest, WithoutCommitTheTargetStaysAndNothingIsLeftBehind) {
    const fs::path target = folder / "out.bmp";
    Write(target, "old");
    {
        ReplacingFile file(target.string());
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write("partial", 7));
    }
    EXPECT_EQ(Read(target), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(ReplacingFileTest, ReportsWhyItCannotWrite) {
    ReplacingFile missingFolder((folder / "no" / "out.bmp").string());
    EXPECT_FALSE(missingFolder.open());
    EXPECT_EQ(missingFolder.error(), "cannot create a file beside it: No such file or directory");

    fs::create_directory(folder / "taken.bmp");
    ReplacingFile overFolder((folder / "taken.bmp").string());
    ASSERT_TRUE(overFolder.open());
    EXPECT_FALSE(overFolder.commit());
    EXPECT_EQ(overFolder.error().rfind("cannot replace it: ", 0), 0u) << overFolder.error();
    // The one entry is the taken.bmp folder. overFolder is still in scope here, so the failed
    // commit itself must have removed the temporary file, not the destructor.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

using TemporaryFolderTest = ScratchFolder;

TEST_F(TemporaryFolderTest, HonoursAnAbsoluteExistingTmpdirAndEndsInASeparator) {
    const char* saved = std::getenv("TMPDIR");
    // The value is copied because setenv may invalidate the pointer from getenv. Afterwards the
    // pointer serves just to tell an unset variable from an empty one.
    const std::string restore = saved ? saved : "";
    struct Case {
        std::string tmpdir;
        std::string expected;
    } cases[] = {
        {folder.string(), folder.string() + "/"},
        {folder.string() + "/", folder.string() + "/"},
        {"relative/dir", "/tmp/"},
        {(folder / "missing").string(), "/tmp/"},
        {"", "/tmp/"},
    };
    for (const Case& c : cases) {
        setenv("TMPDIR", c.tmpdir.c_str(), 1);
        EXPECT_EQ(temporaryFolder(), c.expected) << c.tmpdir;
    }
    if (saved)
        setenv("TMPDIR", restore.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST(ModuleLocation, IsTheDirectoryOfTheRunningBinary) {
    EXPECT_EQ(fs::canonical(directoryOfLoadingBinary()), fs::canonical(fs::path(ZEL_BUILD_DIR) / "bin"));
}

}  // namespace
}  // namespace zelplatform
