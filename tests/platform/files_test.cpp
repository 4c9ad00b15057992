/*
 * Exercises the code that writes output files and finds folders, against real files, links, pipes
 * and devices. ReplacingFile gathers bytes in a partial file and moves them to the target only at
 * commit, so the tests check the target and count the folder's entries after success, failure and
 * death by signal. ConfinedFolder applies similar rules below a root and refuses to pass through
 * links. Most tests share a fixture that gives each one a fresh temporary folder.
 */
#include "zelplatform/module_location.h"
#include "zelplatform/output_files.h"
#include "zelplatform/replacing_file.h"
#include "zelplatform/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <csignal>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelplatform {
namespace {

namespace fs = std::filesystem;

class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/zelplatform-test-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
    }
    void TearDown() override { fs::remove_all(folder); }

    // Reads until end of file. On a FIFO that means blocking until a writer has opened and closed
    // it; a file that cannot be opened gives an empty string.
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

    fs::path folder;
};

using ReplacingFileTest = ScratchFolder;

TEST_F(ReplacingFileTest, CommitReplacesTheTargetWhole) {
    const fs::path target = folder / "out.bmp";
    Write(target, "old");
    ReplacingFile file(target.string());
    ASSERT_TRUE(file.open()) << file.error();
    // The partial file lies beside the target because a rename replaces a file in one step only
    // within the same file system.
    EXPECT_EQ(fs::path(file.temporaryPath()).parent_path(), folder);
    ASSERT_TRUE(file.write("new ", 4));
    ASSERT_TRUE(file.write("bytes", 5));
    EXPECT_EQ(Read(target), "old") << "nothing shows before the commit";
    ASSERT_TRUE(file.commit()) << file.error();
    EXPECT_EQ(Read(target), "new bytes");
    // One entry means that only the target is left and the partial file's name is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(ReplacingFileTest, WithoutCommitTheTargetStaysAndNothingIsLeftBehind) {
    const fs::path target = folder / "out.bmp";
    Write(target, "old");
    {
        // The inner scope ends the object's life without a commit, so the checks below see what
        // its destructor leaves.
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

    // What is no file, device or FIFO is refused before anything is made.
    fs::create_directory(folder / "taken.bmp");
    ReplacingFile overFolder((folder / "taken.bmp").string());
    EXPECT_FALSE(overFolder.open());
    EXPECT_EQ(overFolder.error(), "is a directory");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(ReplacingFileTest, ALinkIsFollowedAndItsTargetReplaced) {
    Write(folder / "real.txt", "old");
    // The link's text is relative, so it has to be resolved against the link's folder and not the
    // working directory.
    fs::create_symlink("real.txt", folder / "link.txt");
    ReplacingFile file((folder / "link.txt").string());
    ASSERT_TRUE(file.open()) << file.error();
    // rfind with position 0 can match only at the start, which makes this a prefix test. The
    // partial file is named after the real file, not the link.
    EXPECT_EQ(fs::path(file.temporaryPath()).filename().string().rfind("real.txt.zel-partial-", 0), 0u)
        << "ls shows what the file is: " << file.temporaryPath();
    ASSERT_TRUE(file.write("new", 3));
    ASSERT_TRUE(file.commit()) << file.error();
    EXPECT_TRUE(fs::is_symlink(folder / "link.txt"));
    EXPECT_EQ(Read(folder / "real.txt"), "new");

    // A link that dangles into a missing folder cannot be written through.
    fs::create_symlink("gone/x.txt", folder / "dangling.txt");
    ReplacingFile dangling((folder / "dangling.txt").string());
    EXPECT_FALSE(dangling.open());
    EXPECT_TRUE(fs::is_symlink(folder / "dangling.txt"));
}

TEST_F(ReplacingFileTest, AFifoGetsTheBytesWrittenIntoIt) {
    const fs::path fifo = folder / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // The reader needs its own thread: opening a FIFO normally blocks until the other end is open
    // too, and the reader sees the end only when the writer closes.
    std::thread reader([&] { received = Read(fifo); });
    ReplacingFile file(fifo.string());
    ASSERT_TRUE(file.open()) << file.error();
    // A FIFO is not replaced by a rename, so the partial file need not lie beside it and is kept
    // in another folder.
    EXPECT_NE(fs::path(file.temporaryPath()).parent_path(), folder);
    ASSERT_TRUE(file.write("through the pipe", 16));
    // The path is copied before the commit so that the file's removal can be checked afterwards.
    const std::string partial = file.temporaryPath();
    EXPECT_TRUE(file.commit()) << file.error();
    // Joining first ensures that received is complete and no longer being written by the other
    // thread.
    reader.join();
    EXPECT_EQ(received, "through the pipe");
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_FALSE(fs::exists(partial));
}

TEST_F(ReplacingFileTest, CharacterDevicesAreWrittenInPlaceAndTheirFailuresReported) {
    // Devices of our own, never the system's: as root only.
    const fs::path null = folder / "null";
    const fs::path full = folder / "full";
    // On Linux, major 1 with minor 3 is the null device and with minor 7 the full device, whose
    // writes fail for lack of space. Creating the nodes needs privileges, so the test is skipped
    // without them.
    if (mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
        mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "cannot make device nodes here";
    ReplacingFile toNull(null.string());
    ASSERT_TRUE(toNull.open()) << toNull.error();
    ASSERT_TRUE(toNull.write("gone", 4));
    EXPECT_TRUE(toNull.commit()) << toNull.error();
    EXPECT_TRUE(fs::is_character_file(null));

    ReplacingFile toFull(full.string());
    ASSERT_TRUE(toFull.open()) << toFull.error();
    ASSERT_TRUE(toFull.write("lost", 4));
    // The write before this succeeded, so the device's failure comes to light only at commit.
    // Callers must check that result as well.
    EXPECT_FALSE(toFull.commit());
    EXPECT_EQ(toFull.error(), "cannot write: disk full");
    EXPECT_TRUE(fs::is_character_file(full));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

TEST_F(ReplacingFileTest, ASignalThatEndsTheProcessRemovesThePartialFile) {
    Write(folder / "out.bin", "old");
    // Each signal ends the process it hits, so every round forks a new child and the test process
    // only observes.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child leaves through _exit or a signal, so neither this object's destructor nor
            // gtest's exit handlers run. Only the signal handling can remove the partial file. The
            // exit codes 3 to 6 tell which step went wrong.
            ReplacingFile file((folder / "out.bin").string());
            if (!file.open() || !file.write("partial", 7))
                _exit(3);
            // A forked copy of this process must not remove the file.
            const pid_t grandchild = fork();
            // The grandchild inherits the signal handling and the partial file's name, but the
            // file still belongs to its parent.
            if (grandchild == 0) {
                ::raise(SIGTERM);
                _exit(4);
            }
            int ignored = 0;
            // Waiting until the grandchild is dead ensures that any removal it caused would
            // already be visible to the check below.
            waitpid(grandchild, &ignored, 0);
            if (!fs::exists(file.temporaryPath()))
                _exit(5);
            ::raise(signal);
            _exit(6);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The child must die by the signal itself and not by an ordinary exit, so that a parent
        // such as a shell sees the true cause.
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(Read(folder / "out.bin"), "old");
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    }
}

TEST_F(ReplacingFileTest, OnlyAnInputTheOutputWouldReplaceCountsAsTheSame) {
    Write(folder / "in.zel", "package");
    fs::create_symlink("in.zel", folder / "alias.zel");
    fs::create_hard_link(folder / "in.zel", folder / "hard.zel");
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    // The names differ but lead to one file, through a symbolic link here and a hard link in the
    // next check, so comparing paths would not be enough.
    EXPECT_TRUE(outputReplacesInput((folder / "in.zel").string(), (folder / "alias.zel").string()));
    EXPECT_TRUE(outputReplacesInput((folder / "alias.zel").string(), (folder / "hard.zel").string()));
    EXPECT_FALSE(outputReplacesInput((folder / "in.zel").string(), (folder / "new.zel").string()));
    // Both names are the same FIFO, yet the answer is no: output is written into a FIFO and does
    // not replace it.
    EXPECT_FALSE(outputReplacesInput((folder / "pipe").string(), (folder / "pipe").string()));
}

using ConfinedFolderTest = ScratchFolder;

TEST_F(ConfinedFolderTest, WritesBelowItsRootAndNeverThroughALink) {
    const fs::path root = folder / "root";
    fs::create_directory(folder / "outside");
    ConfinedFolder into(root.string());
    ASSERT_TRUE(into.open()) << into.error();
    // Makes a producer, the callback that writeFile calls with a sink. It holds its own copy of
    // the text and passes on the sink's result, so a failed write is not lost.
    auto bytes = [](const std::string& text) {
        return [text](const ConfinedFolder::Sink& sink) { return sink(text.data(), text.size()); };
    };
    // Neither a nor b exists yet; writeFile creates the folders on the way to the file.
    ASSERT_TRUE(into.writeFile({"a", "b", "c.txt"}, bytes("deep"))) << into.error();
    EXPECT_EQ(Read(root / "a" / "b" / "c.txt"), "deep");
    ASSERT_TRUE(into.makeFolder({"empty"}));
    EXPECT_TRUE(fs::is_directory(root / "empty"));

    // A link inside the root is neither entered nor written through.
    fs::create_directory_symlink(folder / "outside", root / "hop");
    // A link in the middle of a path is refused, whereas one in the last place, as with file.txt
    // below, is replaced by a new file and its target stays as it was.
    EXPECT_FALSE(into.writeFile({"hop", "x.txt"}, bytes("escaped")));
    EXPECT_EQ(into.error(), "'hop' is no folder (a link is never followed)");
    Write(folder / "outside" / "target.txt", "kept");
    fs::create_symlink(folder / "outside" / "target.txt", root / "file.txt");
    ASSERT_TRUE(into.writeFile({"file.txt"}, bytes("replaced the link"))) << into.error();
    EXPECT_FALSE(fs::is_symlink(root / "file.txt"));
    EXPECT_EQ(Read(root / "file.txt"), "replaced the link");
    EXPECT_EQ(Read(folder / "outside" / "target.txt"), "kept");
    // Only target.txt is there, so the refused write to hop/x.txt created nothing outside the
    // root.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "outside"), fs::directory_iterator()), 1);

    // A producer that fails leaves nothing, and neither does a folder in the way.
    EXPECT_FALSE(into.writeFile({"a", "failed.txt"}, [](const ConfinedFolder::Sink&) { return false; }));
    // The error stays empty when the producer gives up, which lets a caller tell that from a
    // failure of the folder itself.
    EXPECT_EQ(into.error(), "");
    EXPECT_FALSE(into.writeFile({"a"}, bytes("x")));
    EXPECT_EQ(into.error(), "is a directory");
    // The single entry is b: neither failed.txt nor a partial file remains.
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "a"), fs::directory_iterator()), 1);
}

using TemporaryFolderTest = ScratchFolder;

TEST_F(TemporaryFolderTest, HonoursAnAbsoluteExistingTmpdirAndEndsInASeparator) {
    const char* saved = std::getenv("TMPDIR");
    // The value is copied because a later setenv may invalidate the pointer from getenv. After the
    // loop saved is only compared with null.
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
        // EXPECT rather than ASSERT lets the loop go on after a failure, so the code that restores
        // TMPDIR is still reached.
        EXPECT_EQ(temporaryFolder(), c.expected) << c.tmpdir;
    }
    if (saved)
        setenv("TMPDIR", restore.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST(ModuleLocation, IsTheDirectoryOfTheRunningBinary) {
    // Both sides go through canonical so that links or a trailing separator in either path do not
    // make equal folders differ.
    EXPECT_EQ(fs::canonical(directoryOfLoadingBinary()), fs::canonical(fs::path(ZEL_BUILD_DIR) / "bin"));
}

}  // namespace
}  // namespace zelplatform
