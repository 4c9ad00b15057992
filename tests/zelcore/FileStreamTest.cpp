/*
 * Exercises file access from the descriptor up: ZELStreamFileDescriptor opens and moves bytes, the
 * input and output streams work through an attached descriptor, and ZELTempFile hands out streams
 * over a file it creates. Tests put known content on disk with ScratchFile or a descriptor, then
 * compare counts, positions and bytes. Error cases check the message and operation name as well as
 * the class, so changing either text breaks them. The suite relies on POSIX calls and paths.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ExpectZELThrow.h"
#include "zelcore/ZELFileInputStream.h"
#include "zelcore/ZELFileOutputStream.h"
#include "zelcore/ZELStreamFileDescriptor.h"
#include "zelcore/ZELTempFile.h"
#include "zelplatform/files.h"

using namespace ZELCore;

namespace {

// A file with given content that is removed after the test.
class ScratchFile {
public:
    // The file is created first, under a name chosen by createTemporaryFile, and then filled.
    // m_path must therefore be initialised before the body runs.
    explicit ScratchFile(const std::string& content)
        : m_path(zelplatform::createTemporaryFile("zelcore_test_")) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before a test opens it by name.
        std::ofstream(m_path, std::ios::binary) << content;
    }
    ~ScratchFile() { zelplatform::removeFile(m_path); }
    const std::string& path() const { return m_path; }
    ZELFile file() const { return ZELFile(m_path.c_str()); }

private:
    std::string m_path;
};

// Reads through the standard library rather than the classes under test, so a fault in their
// reading cannot hide one in their writing. A file that cannot be opened gives an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A descriptor that offers only what every descriptor must.
class BareDescriptor : public ZELFileDescriptor {
public:
    // Overrides just open, close and size, so that read, seek, write and flush fall through to the
    // base class.
    BareDescriptor() : ZELFileDescriptor(ZELFile()) {}
    void open() override {}
    void close() override {}
    uint64_t size() override { return 0; }
};

} // namespace

TEST(ZELFileInputStream, CountsWhatIsLeftAcrossReadsAndSeeks) {
    ScratchFile f("0123456789");
    ZELStreamFileDescriptor descriptor(f.file(), u"rb");
    descriptor.open();
    ZELFileInputStream in;
    in.attach(&descriptor, false);
    EXPECT_EQ(in.available(), 10u);
    char buffer[16] = {};
    EXPECT_EQ(in.read(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(in.available(), 6u);
    // seek answers the position before the move: 4 after the four bytes read, while the new
    // position is 2 and leaves 8 of 10 bytes.
    EXPECT_EQ(in.seek(ZELSeekSet, 2), 4);
    EXPECT_EQ(in.available(), 8u);
    // The previous position was 2, so that is the answer; the move goes to 2 + 3 = 5 and leaves 5
    // bytes.
    EXPECT_EQ(in.seek(ZELSeekCurrent, 3), 2);
    EXPECT_EQ(in.available(), 5u);
    // Three before the end is position 7, which leaves "789".
    in.seek(ZELSeekEnd, -3);
    EXPECT_EQ(in.available(), 3u);
    // Reading past the end answers the short count without an error.
    EXPECT_EQ(in.read(buffer, 16), 3u);
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_EQ(in.read(buffer, 16), 0u);
    EXPECT_EQ(in.available(), 0u);
    in.seek(ZELSeekSet, 50); // past the end: nothing left, no wrap-around
    EXPECT_EQ(in.available(), 0u);
}

TEST(ZELFileStreams, RefuseToWorkWithoutADescriptor) {
    // Neither stream has had a descriptor attached, so each operation must be refused before it
    // touches the buffer.
    ZELFileInputStream in;
    char b[4];
    EXPECT_ZEL_THROW(in.read(b, 4), ZELInvalidArgumentException, u"No file currently attached",
                     "ZELCore::ZELFileInputStream::read");
    EXPECT_THROW(in.available(), ZELInvalidArgumentException);
    EXPECT_ZEL_THROW(in.attach(nullptr, false), ZELInvalidArgumentException, u"No file provided",
                     "ZELCore::ZELFileInputStream::attach");
    ZELFileOutputStream out;
    EXPECT_ZEL_THROW(out.write(b, 4), ZELInvalidArgumentException, u"No file currently attached",
                     "ZELCore::ZELFileOutputStream::write");
    EXPECT_THROW(out.flush(), ZELInvalidArgumentException);
}

TEST(ZELStreamFileDescriptor, MisuseAndMissingFiles) {
    // Naming a missing file is no error at construction. The calls before open() complain that
    // nothing is open, and only open() reports the missing file.
    ZELStreamFileDescriptor closed(ZELFile("/nonexistent/zel/file"), u"rb");
    char b[4];
    EXPECT_ZEL_THROW(closed.read(b, 4), ZELIOException, u"No file currently open",
                     "ZELCore::ZELStreamFileDescriptor::read");
    EXPECT_ZEL_THROW(closed.size(), ZELIOException, u"No file currently open",
                     "ZELCore::ZELStreamFileDescriptor::size");
    EXPECT_THROW(closed.write(b, 4), ZELIOException);
    EXPECT_THROW(closed.seek(0, 0), ZELIOException);
    EXPECT_THROW(closed.flush(), ZELIOException);
    EXPECT_ZEL_THROW(closed.open(), ZELIOException, u"Failed to open file",
                     "ZELCore::ZELStreamFileDescriptor::open");

    ScratchFile f("abc");
    ZELStreamFileDescriptor open(f.file(), u"rb");
    open.open();
    EXPECT_EQ(open.size(), 3u);
    EXPECT_ZEL_THROW(open.open(), ZELIOException, u"File already open",
                     "ZELCore::ZELStreamFileDescriptor::open");
    // A failed seek leaves the descriptor open, so the close() that follows is still a normal one.
    EXPECT_ZEL_THROW(open.seek(ZELSeekSet, -5), ZELIOException, u"Failed to seek",
                     "ZELCore::ZELStreamFileDescriptor::seek");
    open.close();
    // After close() the descriptor is back in its unopened state, and size() is refused as it was
    // before open().
    EXPECT_THROW(open.size(), ZELIOException);
}

TEST(ZELStreamFileDescriptor, ReachesFilesByUTF8Names) {
    const char* dir = std::getenv("TMPDIR");
    // The escapes are the UTF-8 bytes of two accented letters. The process id keeps runs at the
    // same time from sharing a file.
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/zelcore_\xC3\xA9t\xC3\xA9_" +
                       std::to_string(::getpid());
    {
        ZELStreamFileDescriptor out(ZELFile(ZELString(path.c_str())), u"wb");
        out.open();
        out.write("hi", 2);
        out.close();
    }
    // Opening by the same raw bytes through the standard library proves that the name reached the
    // file system unchanged.
    EXPECT_EQ(readAll(path), "hi");
    zelplatform::removeFile(path);
}

TEST(ZELStreamFileDescriptor, ReportsWritesThatDoNotReachTheDisk) {
    // On Linux, /dev/full accepts an open for writing but fails each write with "no space left".
    // Systems without it skip the test.
    if (!exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    {
        // Small writes sit in the C library's buffer; the loss shows at close.
        ZELStreamFileDescriptor d(ZELFile("/dev/full"), u"wb");
        d.open();
        // All ten bytes are reported as written although none can be stored, so a caller who
        // ignores errors from close() would miss the loss.
        EXPECT_EQ(d.write("0123456789", 10), 10u);
        EXPECT_ZEL_THROW(d.close(), ZELIOException, u"File write error: disk full",
                         "ZELCore::ZELStreamFileDescriptor::close");
    }
    {
        ZELStreamFileDescriptor d(ZELFile("/dev/full"), u"wb");
        d.open();
        // One mebibyte is more than the C library's usual buffer holds, so the device is reached,
        // and the error raised, inside write() itself.
        std::vector<char> big(1 << 20, 'x');
        EXPECT_ZEL_THROW(d.write(big.data(), uint32_t(big.size())), ZELIOException,
                         u"File write error: disk full", "ZELCore::ZELStreamFileDescriptor::write");
    }
    {
        ZELStreamFileDescriptor d(ZELFile("/dev/full"), u"wb");
        d.open();
        // One byte stays in the buffer, which leaves the failure for flush() to find. Its message
        // differs from the one for write and close.
        d.write("x", 1);
        EXPECT_ZEL_THROW(d.flush(), ZELIOException, u"File flush error",
                         "ZELCore::ZELStreamFileDescriptor::flush");
    }
}

TEST(ZELFileDescriptor, OptionalOperationsAreNotImplementedByDefault) {
    BareDescriptor d;
    char b[1];
    EXPECT_ZEL_THROW(d.read(b, 1), ZELNotImplementedException,
                     u"Read operation not implemented for this descriptor",
                     "ZELCore::ZELFileDescriptor::read");
    EXPECT_ZEL_THROW(d.seek(0, 0), ZELNotImplementedException,
                     u"Seek operation not implemented for this descriptor",
                     "ZELCore::ZELFileDescriptor::seek");
    EXPECT_ZEL_THROW(d.write(b, 1), ZELNotImplementedException,
                     u"Write operation not implemented for this descriptor",
                     "ZELCore::ZELFileDescriptor::write");
    EXPECT_ZEL_THROW(d.flush(), ZELNotImplementedException,
                     u"Flush operation not implemented for this descriptor",
                     "ZELCore::ZELFileDescriptor::flush");
}

TEST(ZELTempFile, IsWrittenThenReadBackAndRemoved) {
    std::string path;
    {
        // Create returns an object that the test owns and must delete; true asks for the file to
        // be removed with it.
        ZELTempFile* temp = ZELTempFile::Create(u"_zeltest_", true);
        path = temp->file().name().toUTF8();
        EXPECT_NE(path.find("/_zeltest_"), std::string::npos);
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        // Only the owner may read and write the file; other users get no access.
        EXPECT_EQ(info.st_mode & 0777, 0600u);

        temp->getOutputStream()->write("payload", 7);
        // Asking for an input stream ends the writing phase: the payload is readable from here on,
        // and a later getOutputStream() throws.
        ZELFileInputStream* first = temp->getInputStream();
        ZELFileInputStream* second = temp->getInputStream();
        EXPECT_ZEL_THROW(temp->getOutputStream(), ZELIOException,
                         u"No valid output stream is available",
                         "ZELCore::ZELTempFile::getOutputStream");
        // Eight zeroed bytes hold the seven of the payload and a terminator, so the buffer can be
        // compared as a C string.
        char buffer[8] = {};
        EXPECT_EQ(first->available(), 7u);
        EXPECT_EQ(first->read(buffer, 8), 7u);
        EXPECT_EQ(std::string(buffer), "payload");
        EXPECT_EQ(second->read(buffer, 3), 3u); // readers are independent
        // The input streams belong to the caller and are deleted before the temporary file they
        // read.
        delete first;
        delete second;
        delete temp;
    }
    EXPECT_FALSE(exists(path));
}

TEST(ZELTempFile, StaysWithoutTheDeleteFlagAndHonoursTMPDIR) {
    ScratchFile marker("");
    // The marker's name is already unique, so adding ".d" gives a directory name that is unlikely
    // to be taken.
    std::string dir = marker.path() + ".d";
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    const char* old = std::getenv("TMPDIR");
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";
    setenv("TMPDIR", dir.c_str(), 1);
    ZELTempFile* temp = ZELTempFile::Create(u"keep", false);
    // TMPDIR matters only while Create picks the path, so it is restored at once, before a failing
    // check could leave it changed for later tests.
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    std::string path = temp->file().name().toUTF8();
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(path.rfind(dir + "/keep", 0), 0u);
    temp->getOutputStream()->write("kept", 4);
    delete temp; // flushes what was written
    EXPECT_EQ(readAll(path), "kept");
    zelplatform::removeFile(path);
    // rmdir takes only an empty directory, so the kept file has to be removed first.
    rmdir(dir.c_str());
}
