// The descriptor and stream classes on real files: package header, lookup,
// passwords, the library's exceptions and messages, and streams that outlive
// or lose their entry.

#include "ZipTestSupport.h"

#include "zelcore/ZELException.h"
#include "zelcore/ZELFileInputStream.h"
#include "zelcore/ZELStreamFileDescriptor.h"
#include "zelcore/zip/ZELPackageFileDescriptor.h"
#include "zelcore/zip/ZELUnzippingInputStream.h"
#include "zelcore/zip/ZELZipFileDescriptor.h"
#include "zelcore/zip/ZELZippingOutputStream.h"
#include "zelcore/zip/ArchiveReader.h"
#include "zelcore/zip/TraditionalCipher.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <unistd.h>

using namespace ZELCore;
using ZELToolkit::ZELPackageFileDescriptor;
using namespace ziptest;

namespace {

namespace fs = std::filesystem;

// The library's strings are UTF-16; as UTF-8 they compare with plain literals and print readably
// when a check fails.
std::string text(const char16_t* wide) { return ZELString(wide).toUTF8(); }

// Runs `action` and answers the exception's type and message, or "" if none.
std::string raised(const std::function<void()>& action)
{
    // Catching the base class by reference keeps the derived exception's own type() and message().
    // Anything not derived from ZELException passes through and fails the calling test.
    try {
        action();
    } catch (const ZELException& e) {
        return text(e.type()) + ": " + text(e.message());
    }
    // An action that should fail but does not gives "", so the comparison with the expected
    // message fails too.
    return "";
}

// Reads until the stream answers 0, so a short read does not end the loop. An exception from
// read() passes to the caller, which is why tests wrap this call in raised() to see errors that
// appear only while reading.
Bytes readAll(ZELInputStream& stream)
{
    Bytes out, buf(4096);
    while (uint32_t n = stream.read(buf.data(), uint32_t(buf.size())))
        out.insert(out.end(), buf.begin(), buf.begin() + n);
    return out;
}

// Gives each test a directory of its own and removes it afterwards, so the tests can all use names
// such as "p.zel" without meeting each other's files.
class ZipDescriptorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps parallel runs apart and the test name keeps tests of one process
        // apart.
        dir_ = fs::temp_directory_path() / ("zeltest-zip-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    void writeFile(const std::string& file, const Bytes& data) const
    {
        // The stream closes, and so flushes, when the function returns; a descriptor opened
        // afterwards sees the whole file.
        std::ofstream out(path(file), std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    }

    Bytes fileBytes(const std::string& file) const
    {
        std::ifstream in(path(file), std::ios::binary);
        // The streambuf iterator takes raw bytes without skipping whitespace, and {} is its end
        // mark. A file that cannot be opened gives an empty result, so callers check the size
        // before indexing.
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    // Writes a package with the given entries through the classes.
    void writePackage(const std::string& file, const std::vector<std::pair<std::string, Bytes>>& entries,
                      const std::string& password = "", int32_t level = 9)
    {
        // The last two arguments are the version in the package header: 6 and 11 become "V06.11".
        ZELPackageFileDescriptor package(ZELFile(path(file).c_str()), level, 6, 11);
        package.open();
        for (const auto& [name, data] : entries) {
            // The caller owns the stream that zip() returns. It is destroyed at the end of each
            // turn, so every entry is finished before the next one starts and before close().
            std::unique_ptr<ZELZippingOutputStream> entry(package.zip(name.c_str(), password.c_str()));
            EXPECT_EQ(entry->write(data.data(), uint32_t(data.size())), data.size());
        }
        package.close();
    }

    Bytes unzipped(ZELZipFileDescriptor& archive, const char* name, const char* password = "")
    {
        // The entry stream is deleted on return, after its data has been read to the end, so the
        // archive is left without an open entry.
        std::unique_ptr<ZELUnzippingInputStream> entry(archive.unzip(name, password));
        return readAll(*entry);
    }

    fs::path dir_;
};

// These 11 bytes are not parsed as a manifest here; they only have to come back unchanged.
const Bytes kManifest = bytesOf("<manifest/>");

} // namespace

TEST_F(ZipDescriptorTest, WritesAPackageBehindItsHeaderAndReadsItBack)
{
    // At 200000 bytes the page needs many turns of the 4096-byte buffer in readAll(), unlike the
    // two tiny entries beside it.
    const Bytes page = sampleData(200000, 9);
    writePackage("p.zel", {{"manifest.xml", kManifest}, {"Sheet_1\\page.bin", page}, {"", bytesOf("anon")}});
    const Bytes bytes = fileBytes("p.zel");
    // This has to stop the test on failure, because the next line takes 12 bytes from the start
    // without checking.
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 12), "(ZEL V06.11)");

    ZELZipFileDescriptor archive(ZELFile(path("p.zel").c_str()), ZELZipFileDescriptor::kReadMode);
    archive.open();
    EXPECT_EQ(unzipped(archive, "manifest.xml"), kManifest);
    // The entry was written with a backslash and is asked for with a slash; lookup treats the two
    // as equal.
    EXPECT_EQ(unzipped(archive, "Sheet_1/page.bin"), page);
    EXPECT_EQ(unzipped(archive, "-"), bytesOf("anon")) << "an empty name is stored as '-'";

    // This entry stays open for the checks below. Of its 11 bytes 4 are read, so available() falls
    // from 11 to 7 and the descriptor's seek() answers 4, whatever position it is given.
    std::unique_ptr<ZELUnzippingInputStream> entry(archive.unzip("manifest.xml", ""));
    EXPECT_EQ(entry->available(), kManifest.size());
    uint8_t four[4];
    EXPECT_EQ(entry->read(four, 4), 4u);
    EXPECT_EQ(entry->available(), kManifest.size() - 4);
    EXPECT_EQ(archive.seek(ZELSeekSet, 0), 4) << "seek answers the bytes the entry delivered";

    // Raw access reaches the header in front of the archive.
    char header[12];
    EXPECT_EQ(archive.read(header, 12), 12u);
    EXPECT_EQ(std::string(header, 12), "(ZEL V06.11)");
    // Destroying the stream closes the entry. With none open, seek() has no count to answer and
    // gives the error code -102 instead, so the order of these two lines matters.
    entry.reset();
    EXPECT_EQ(archive.seek(ZELSeekSet, 0), -102);
}

TEST_F(ZipDescriptorTest, ReadsFromAStreamWithDataInFront)
{
    // The 100 bytes in front make the two conventions differ: the first local header lies at byte
    // 100 of the file, but its stored offset is 100 when counted from the file start and 0 when
    // counted from the zip data. The reader must find the entries either way.
    for (bool fromFileStart : {false, true}) {
        SCOPED_TRACE(fromFileStart ? "offsets from file start" : "offsets from zip data");
        RawArchive raw = buildArchive({{"manifest.xml", kManifest, true}, {"b.bin", sampleData(5000), false}},
                                      sampleData(100, 4), fromFileStart);
        writeFile("s.zip", raw.bytes);
        auto* file = new ZELStreamFileDescriptor(ZELFile(path("s.zip").c_str()), ZELString(u"rb"));
        file->open();
        ZELFileInputStream source;
        // Passing true hands the descriptor to the stream, so nothing here deletes it.
        source.attach(file, true);
        // Declared after its source, the archive is destroyed first, while the stream it reads
        // from still exists.
        ZELZipFileDescriptor archive(&source);
        archive.open();
        EXPECT_EQ(unzipped(archive, "manifest.xml"), kManifest);
        EXPECT_EQ(unzipped(archive, "b.bin"), sampleData(5000));
    }
}

TEST_F(ZipDescriptorTest, LocatesNamesWhateverTheirCaseAndSeparator)
{
    writePackage("p.zel", {{"manifest.xml", kManifest}, {"a\\b.png", bytesOf("png")}});
    ZELZipFileDescriptor archive(ZELFile(path("p.zel").c_str()), ZELZipFileDescriptor::kReadMode);
    archive.open();
    // This has to be checked before any lookup: the answer is unknown after open() and becomes
    // known once an entry has been located.
    EXPECT_EQ(archive.firstEntryEncryption(), ZELZipFileDescriptor::FirstEntryUnknown);
    for (const char* name : {"manifest.xml", "MANIFEST.XML", "Manifest.XML", "/manifest.xml", "\\manifest.xml",
                             "a/b.png", "A\\B.PNG"})
        EXPECT_TRUE(archive.locate(name)) << name;
    EXPECT_EQ(archive.firstEntryEncryption(), ZELZipFileDescriptor::FirstEntryPlain);
    // Near misses show that the whole path must match: one letter short, one too many, the file
    // name without its folder, and no name at all.
    for (const char* name : {"manifest.xm", "manifest.xml2", "b.png", ""})
        EXPECT_FALSE(archive.locate(name)) << name;
    // A missing name is an ordinary false from locate() but an exception from unzip().
    EXPECT_EQ(raised([&] { archive.unzip("missing.xml", ""); }), "ZELIOException: File not found in archive");
}

TEST_F(ZipDescriptorTest, ListsEveryEntryAndOpensEachByItsPlace)
{
    const Bytes big = sampleData(70000);
    writePackage("p.zel", {{"manifest.xml", kManifest}, {"dup", bytesOf("first")}, {"dup", bytesOf("second")},
                           {"S\\big.bin", big}});
    ZELZipFileDescriptor archive(ZELFile(path("p.zel").c_str()), ZELZipFileDescriptor::kReadMode);
    archive.open();
    // The list keeps archive order and both entries named "dup", so it has four items. The number
    // in each is its place, from 0 to 3, and lets unzip() tell the two apart.
    const std::vector<ZELZipEntryDetails> entries = archive.entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, "manifest.xml");
    EXPECT_EQ(entries[3].name, "S\\big.bin");
    EXPECT_EQ(entries[3].uncompressedSize, big.size());
    EXPECT_LT(entries[3].compressedSize, big.size());
    // Method 8 is deflate in the zip format.
    EXPECT_EQ(entries[3].method, 8);
    // Entries that share a name stay apart when opened by their place.
    const Bytes expected[] = {kManifest, bytesOf("first"), bytesOf("second"), big};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].number, i);
        std::unique_ptr<ZELUnzippingInputStream> entry(archive.unzip(entries[i], ""));
        EXPECT_EQ(readAll(*entry), expected[i]) << entries[i].name;
    }
    // By name alone, the first of two equal entries is found.
    EXPECT_EQ(unzipped(archive, "dup"), bytesOf("first"));
}

TEST_F(ZipDescriptorTest, RefusesAWrongPassword)
{
    const Bytes secret = sampleData(50000, 2);
    writePackage("e.zel", {{"secret.bin", secret}}, "open sesame", 6);
    ZELZipFileDescriptor archive(ZELFile(path("e.zel").c_str()), ZELZipFileDescriptor::kReadMode);
    archive.open();
    EXPECT_TRUE(archive.locate("secret.bin"));
    // Whether the entry is encrypted can be told without a password.
    EXPECT_EQ(archive.firstEntryEncryption(), ZELZipFileDescriptor::FirstEntryEncrypted);
    for (const char* wrong : {"", "open sesamE", "x"}) {
        // unzip() accepts a wrong password without complaint and the refusal comes with reading.
        // It therefore stands outside raised(), where an exception would fail the test.
        std::unique_ptr<ZELUnzippingInputStream> entry(archive.unzip("secret.bin", wrong));
        // The check byte refuses all but one wrong password in 256 on the first
        // read; the rest fail on the data or its CRC, reported the same way.
        EXPECT_EQ(raised([&] { readAll(*entry); }), "ZELInvalidPasswordException: Bad password provided")
            << wrong;
    }
    // The same open archive still serves the right password after three refused attempts.
    EXPECT_EQ(unzipped(archive, "secret.bin", "open sesame"), secret);
}

TEST_F(ZipDescriptorTest, EncryptionHeadersAreUnpredictable)
{
    // Entries written within the same second must still open with different
    // random bytes; a clock-seeded generator would repeat them.
    writePackage("e.zel", {{"a", bytesOf("same")}, {"b", bytesOf("same")}, {"c", bytesOf("same")}}, "pw", 6);
    const Bytes bytes = fileBytes("e.zel");
    // The source takes its own copy, so `bytes` stays available for cutting out the headers below.
    MemorySource source(bytes);
    zip::ArchiveReader archive(source, std::make_shared<zip::NameIndex>());
    std::vector<Bytes> randomParts;
    for (const char* name : {"a", "b", "c"}) {
        const zip::EntryInfo entry = *archive.find(name);
        // The encryption header follows the fixed local header and the name. The sum counts no
        // extra field, so it holds only while the writer puts none in the local header. The offset
        // is used as an index into the whole file and so has to include the 12-byte package
        // header.
        const size_t at = entry.header.localHeaderOffset + zip::kLocalHeaderSize + entry.header.nameLength;
        Bytes header(bytes.begin() + at, bytes.begin() + at + zip::kEncryptionHeaderSize);
        // A fresh cipher is needed for each entry, because its keys change with every byte it
        // decrypts.
        zip::TraditionalCipher("pw").decrypt(header.data(), header.size());
        // Only the first 10 bytes are compared: traditional zip encryption uses the end of this
        // header for the password check, so those bytes are not purely random.
        randomParts.emplace_back(header.begin(), header.begin() + 10);
    }
    EXPECT_NE(randomParts[0], randomParts[1]);
    EXPECT_NE(randomParts[1], randomParts[2]);
    EXPECT_NE(randomParts[0], randomParts[2]);
}

TEST_F(ZipDescriptorTest, ReportsDamageWithTheLibrarysExceptions)
{
    RawArchive raw = buildArchive({{"x.bin", sampleData(3000), true}});
    // Both copies of the CRC get the same wrong value. The two records still agree with each
    // other, so opening succeeds and the mismatch shows only once the data has been read.
    raw.put32(raw.central[0] + field::centralCrc, 0x12345678);
    raw.put32(raw.local[0] + field::localCrc, 0x12345678);
    writeFile("crc.zip", raw.bytes);
    ZELZipFileDescriptor archive(ZELFile(path("crc.zip").c_str()), ZELZipFileDescriptor::kReadMode);
    archive.open();
    std::unique_ptr<ZELUnzippingInputStream> entry(archive.unzip("x.bin", ""));
    EXPECT_EQ(raised([&] { readAll(*entry); }), "ZELIOException: Zip entry 'x.bin': CRC-32 mismatch");

    writeFile("junk.zip", sampleData(5000));
    ZELZipFileDescriptor junk(ZELFile(path("junk.zip").c_str()), ZELZipFileDescriptor::kReadMode);
    // Written out instead of using raised(), because the function name is checked as well. Another
    // exception type would not be caught here and would fail the test.
    try {
        junk.open();
        FAIL() << "opened junk";
    } catch (const ZELInvalidTypeException& e) {
        // The reason travels with the message.
        EXPECT_EQ(text(e.message()), "Bad zip file: no end of central directory record");
        EXPECT_STREQ(e.function(), "unzLocal_OpenFile");
    }
    ZELZipFileDescriptor missing(ZELFile(path("none.zip").c_str()), ZELZipFileDescriptor::kReadMode);
    // The constructor does not report the missing file; open() does, with the system's reason
    // after the colon.
    EXPECT_EQ(raised([&] { missing.open(); }),
              "ZELIOException: Failed to open zip archive for unzipping: No such file or directory");
}

TEST_F(ZipDescriptorTest, RefusesOperationsOutOfState)
{
    writePackage("p.zel", {{"manifest.xml", kManifest}});
    ZELZipFileDescriptor reading(ZELFile(path("p.zel").c_str()), ZELZipFileDescriptor::kReadMode);
    // Until open() is called, even a descriptor for an existing file refuses lookups.
    EXPECT_EQ(raised([&] { reading.locate("manifest.xml"); }), "ZELIOException: No archive open for unzipping");
    EXPECT_EQ(raised([&] { reading.unzip("manifest.xml", ""); }), "ZELIOException: No archive open for unzipping");
    EXPECT_EQ(raised([&] { reading.zip("new", ""); }), "ZELIOException: No archive open for zipping");
    EXPECT_EQ(raised([&] { reading.size(); }), "ZELNotImplementedException: Not implemented yet");
    reading.open();
    // A refused second open() leaves the first in force, as the unzip() below shows.
    EXPECT_EQ(raised([&] { reading.open(); }), "ZELIOException: Zip archive already open for unzipping");
    std::unique_ptr<ZELUnzippingInputStream> entry(reading.unzip("manifest.xml", ""));
    EXPECT_EQ(raised([&] { entry->seek(ZELSeekSet, 0); }),
              "ZELNotImplementedException: Seeking not permitted on this stream");

    ZELPackageFileDescriptor writing(ZELFile(path("w.zel").c_str()), 6, 6, 0);
    writing.open();
    EXPECT_EQ(raised([&] { writing.open(); }), "ZELIOException: Zip archive already open for zipping");
    // A descriptor open for writing refuses lookups with the same message as one that is not open
    // at all.
    EXPECT_EQ(raised([&] { writing.locate("x"); }), "ZELIOException: No archive open for unzipping");

    // Here kReadMode stands in the place where the writing descriptors pass their compression
    // level.
    ZELPackageFileDescriptor packageReading(ZELFile(path("p.zel").c_str()), ZELZipFileDescriptor::kReadMode, 6, 11);
    packageReading.open();
    EXPECT_EQ(raised([&] { packageReading.locate("manifest.xml"); }), "ZELIOException: No archive open for unzipping")
        << "a package descriptor's open does nothing in reading mode";
}

TEST_F(ZipDescriptorTest, AStreamWhoseEntryWasTakenOverReadsNothingElse)
{
    writePackage("p.zel", {{"one", bytesOf("first entry")}, {"two", bytesOf("second entry")}});
    auto* archive = new ZELZipFileDescriptor(ZELFile(path("p.zel").c_str()), ZELZipFileDescriptor::kReadMode);
    archive->open();
    std::unique_ptr<ZELUnzippingInputStream> first(archive->unzip("one", ""));
    // The archive has one current entry, so opening "two" takes it away from the first stream.
    // That stream must then fail rather than deliver bytes of "two", and its failed read must not
    // disturb the second.
    std::unique_ptr<ZELUnzippingInputStream> second(archive->unzip("two", ""));
    uint8_t buf[64];
    EXPECT_EQ(raised([&] { first->read(buf, sizeof buf); }), "ZELIOException: No file open for unzipping");
    EXPECT_EQ(readAll(*second), bytesOf("second entry"));

    // A stream that outlives its archive finds it closed.
    std::unique_ptr<ZELUnzippingInputStream> orphan(archive->unzip("one", ""));
    // All three streams are still alive here, so their destructors too run after the archive is
    // gone.
    delete archive;
    EXPECT_EQ(raised([&] { orphan->read(buf, sizeof buf); }), "ZELIOException: No file open for unzipping");

    // One that owns its descriptor keeps the archive open.
    auto* owner = new ZELZipFileDescriptor(ZELFile(path("p.zel").c_str()), ZELZipFileDescriptor::kReadMode);
    owner->open();
    std::unique_ptr<ZELUnzippingInputStream> owned(owner->unzip("one", ""));
    // From here the stream owns the descriptor and deletes it, so `owner` must not be deleted
    // separately.
    owned->attachDescriptor(owner, true);
    EXPECT_EQ(readAll(*owned), bytesOf("first entry"));
}

TEST_F(ZipDescriptorTest, StartingAnEntryFinishesThePreviousOne)
{
    {
        // The inner block ends the writing descriptor before the file is read back.
        ZELPackageFileDescriptor package(ZELFile(path("p.zel").c_str()), -1, 6, 0);
        package.open();
        std::unique_ptr<ZELZippingOutputStream> first(package.zip("one", ""));
        first->write("abc", 3);
        // Starting "two" finishes "one" with the three bytes it has; the later "def" is refused
        // and must not land in either entry.
        std::unique_ptr<ZELZippingOutputStream> second(package.zip("two", ""));
        EXPECT_EQ(raised([&] { first->write("def", 3); }), "ZELIOException: No file open for zipping");
        first.reset(); // must not finish the second stream's entry
        second->write("xyz", 3);
        // The entry has to be finished before the package is closed.
        second.reset();
        package.close();
    }
    ZELZipFileDescriptor archive(ZELFile(path("p.zel").c_str()), ZELZipFileDescriptor::kReadMode);
    archive.open();
    EXPECT_EQ(unzipped(archive, "one"), bytesOf("abc"));
    EXPECT_EQ(unzipped(archive, "two"), bytesOf("xyz"));
}

TEST_F(ZipDescriptorTest, ReusesANameIndexAcrossDescriptors)
{
    // Two names differ only in case. Lookup otherwise ignores case, but here the exact spelling
    // must win, also when the separator differs.
    writePackage("p.zel", {{"manifest.xml", kManifest}, {"r/BAAA", bytesOf("upper")}, {"r/bAAA", bytesOf("lower")}});
    // The index lives outside the loop and so outlasts each descriptor. The first turn fills it
    // and the next two use it again; the count stays 3 rather than growing to 6 and 9.
    ZELZipNameIndex index;
    for (int i = 0; i < 3; ++i) {
        ZELZipFileDescriptor archive(ZELFile(path("p.zel").c_str()), ZELZipFileDescriptor::kReadMode);
        archive.openIndexed(index);
        EXPECT_TRUE(index.built());
        EXPECT_EQ(index.count(), 3u);
        EXPECT_EQ(unzipped(archive, "r/bAAA"), bytesOf("lower"));
        EXPECT_EQ(unzipped(archive, "r\\BAAA"), bytesOf("upper"));
    }
}
