// Reading archives at the format layer: the end record behind leading bytes,
// name lookup, checksums, and archives built to lie.

#include "ZipTestSupport.h"

#include "zelcore/zip/ArchiveReader.h"
#include "zelcore/zip/EntryReader.h"
#include "zelcore/zip/ZipError.h"

#include <functional>
#include <gtest/gtest.h>

using namespace ZELCore::zip;
using namespace ziptest;

namespace {

// Collects an entry's plain bytes by reading until read() answers 0. The default chunk of 1000
// makes the 70000-byte sample take many reads, so state carried between calls is tested too. A
// ZipError from the reader passes through to the caller.
Bytes readEntry(const ArchiveReader& archive, const EntryInfo& entry, const std::string& password = "",
                size_t chunk = 1000)
{
    EntryReader reader(archive, entry, password);
    Bytes out;
    Bytes buf(chunk);
    while (size_t n = reader.read(buf.data(), buf.size()))
        out.insert(out.end(), buf.begin(), buf.begin() + n);
    return out;
}

// Opens the archive afresh with an index of its own, so one lookup cannot profit from an earlier
// one. A missing name throws, which fails the calling test without a null entry being read.
Bytes readByName(const Bytes& archiveBytes, const std::string& name)
{
    MemorySource source(archiveBytes);
    auto index = std::make_shared<NameIndex>();
    ArchiveReader archive(source, index);
    auto entry = archive.find(name);
    if (!entry)
        throw std::runtime_error("not found: " + name);
    return readEntry(archive, *entry);
}

// One stored and one deflated entry, so each test that uses them covers both ways of reading data.
// The last value of each row chooses deflate.
const std::vector<RawEntry> kTwoEntries = {
    {"manifest.xml", bytesOf("<manifest/>"), false},
    {"Sheet_1/page.bin", sampleData(70000), true},
};

} // namespace

TEST(ZipReading, FindsTheArchiveBehindLeadingBytes)
{
    struct Case {
        size_t prefix;
        bool offsetsFromFileStart;
    };
    // With no prefix the two ways of counting offsets are the same, so that case appears once;
    // each other length is tried both ways.
    for (Case c : {Case{0, false}, Case{12, true}, Case{12, false}, Case{100, true}, Case{100, false}}) {
        SCOPED_TRACE(std::to_string(c.prefix) + (c.offsetsFromFileStart ? " from file start" : " from zip data"));
        Bytes prefix = sampleData(c.prefix, 7);
        RawArchive a = buildArchive(kTwoEntries, prefix, c.offsetsFromFileStart);
        MemorySource source(a.bytes);
        auto index = std::make_shared<NameIndex>();
        ArchiveReader archive(source, index);
        // archiveOffset is what must be added to the offsets in the archive. Behind 12 leading
        // bytes it is 0 when they count from the file start, as they are already right, and 12
        // when they count from the zip data.
        EXPECT_EQ(archive.archiveOffset(), c.offsetsFromFileStart ? 0u : c.prefix);
        EXPECT_EQ(readByName(a.bytes, "manifest.xml"), kTwoEntries[0].plain);
        EXPECT_EQ(readByName(a.bytes, "Sheet_1/page.bin"), kTwoEntries[1].plain);
    }
}

TEST(ZipReading, FindsTheEndRecordBehindAComment)
{
    RawArchive a = buildArchive(kTwoEntries);
    // A comment that itself contains an end-record signature must not fool
    // the backward search.
    Bytes comment(300, 'c');
    // This false signature lies nearer the end of the file than the real record, so a backward
    // search meets it first.
    storeLE32(&comment[100], kEndRecordSignature);
    // The comment length is the last field of the 22-byte end record, at offset 20. It must say
    // 300, so that the real record and its comment end exactly where the file does.
    a.put16(a.end + 20, uint16_t(comment.size()));
    a.bytes.insert(a.bytes.end(), comment.begin(), comment.end());
    EXPECT_EQ(readByName(a.bytes, "manifest.xml"), kTwoEntries[0].plain);
}

TEST(ZipReading, LooksNamesUpByTheirBytesFirstAndRefusesAmbiguousLooserMatches)
{
    // The name is 10 + 290 + 4 = 304 bytes long, more than a 255-byte limit would keep.
    const std::string longName = "Section_1/" + std::string(290, 'x') + ".png";
    RawArchive a = buildArchive({
        {longName, bytesOf("long"), false},
        {"manifest.xml", bytesOf("m"), false},
        {"a\\b.png", bytesOf("ab"), false},
        {"res/bAAAQ", bytesOf("lower"), false},
        {"res/BAAAQ", bytesOf("upper"), false},
        {"x/y.txt", bytesOf("slash"), false},
        {"x\\y.txt", bytesOf("backslash"), false},
        {"dup", bytesOf("first"), false},
        {"dup", bytesOf("second"), false},
    });
    MemorySource source(a.bytes);
    auto index = std::make_shared<NameIndex>();
    ArchiveReader archive(source, index);
    // A marker recognised by its address, not its text: the check in the loop below compares
    // pointers.
    const char* const kAmbiguous = "?";
    struct Case {
        const char* wanted;
        const char* stored; // null: not found; kAmbiguous: refused as ambiguous
    };
    // An exact match of bytes wins. Otherwise case, the kind of slash and a leading slash are
    // ignored, and the answer must be a single name. So "res/bAAAQ" finds its own entry, while
    // "RES/baaaq" fits both that and "res/BAAAQ" and is refused.
    const Case cases[] = {
        {"manifest.xml", "manifest.xml"}, {"MANIFEST.XML", "manifest.xml"}, {"Manifest.XML", "manifest.xml"},
        {"/manifest.xml", "manifest.xml"}, {"\\manifest.xml", "manifest.xml"}, {"manifest.xm", nullptr},
        {"manifest.xmll", nullptr},        {"a/b.png", "a\\b.png"},          {"A\\B.PNG", "a\\b.png"},
        {"res\\BAAAQ", "res/BAAAQ"},       {"res/bAAAQ", "res/bAAAQ"},        {"RES/baaaq", kAmbiguous},
        {"x\\y.txt", "x\\y.txt"},          {"x/y.txt", "x/y.txt"},            {"/x/y.txt", kAmbiguous},
        {"X/Y.TXT", kAmbiguous},           {"", nullptr},
    };
    // Names are compared whole: a prefix of a long name is another name.
    EXPECT_EQ(archive.find(longName)->storedName, longName);
    // A lookup that cut names at 255 bytes would wrongly find the long entry here.
    EXPECT_FALSE(archive.find(longName.substr(0, 255)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        if (c.stored == kAmbiguous) {
            try {
                archive.find(c.wanted);
                ADD_FAILURE() << "an ambiguous name was answered";
            } catch (const ZipError& e) {
                EXPECT_EQ(e.kind(), ZipErrorKind::Ambiguous);
            }
            continue;
        }
        auto found = archive.find(c.wanted);
        // Stops the test on a mismatch, so the comparison below runs only when a name was both
        // expected and found.
        ASSERT_EQ(found.has_value(), c.stored != nullptr);
        if (found) {
            EXPECT_EQ(found->storedName, c.stored);
        }
    }
    // The same bytes stored twice are one name: the first entry answers.
    EXPECT_EQ(archive.find("dup")->number, 7u);
    // Entry numbers count from 0, which makes the first "dup" number 7. The looser match fits both
    // copies, yet it is not ambiguous because their stored names are the same bytes.
    EXPECT_EQ(archive.find("DUP")->number, 7u);
}

TEST(ZipReading, AnIndexFromAnotherArchiveIsNotTrusted)
{
    RawArchive first = buildArchive({{"one", bytesOf("1"), false}, {"two", bytesOf("22"), false}});
    RawArchive second = buildArchive({{"two", bytesOf("2"), false}});
    auto index = std::make_shared<NameIndex>();
    MemorySource a(first.bytes);
    // Opening the first archive fills the shared index, as the next line checks.
    ArchiveReader builder(a, index);
    EXPECT_TRUE(index->built());
    MemorySource b(second.bytes);
    ArchiveReader other(b, index);
    // The index knows "one" from the first archive. An answer here would mean that it was used for
    // an archive it does not describe.
    EXPECT_FALSE(other.find("one"));
    ASSERT_TRUE(other.find("two"));
    // "two" is the second entry of the first archive but the first of this one, and the contents
    // differ. Reading "2" shows that the entry came from this archive's own directory.
    EXPECT_EQ(readEntry(other, *other.find("two")), bytesOf("2"));
    // The shared index still serves the archive it was built for.
    ArchiveReader again(a, index);
    EXPECT_EQ(readEntry(again, *again.find("two")), bytesOf("22"));
}

TEST(ZipReading, ReportsAChecksumMismatchOnTheReadThatReachesTheEnd)
{
    for (bool deflate : {false, true}) {
        SCOPED_TRACE(deflate ? "deflated" : "stored");
        RawArchive a = buildArchive({{"x.bin", sampleData(5000), deflate}});
        // Flipping one bit guarantees a value that differs from the right checksum, whatever the
        // data.
        uint32_t wrong = loadLE32(&a.bytes[a.central[0] + field::centralCrc]) ^ 1;
        // Both headers get the same wrong value, so they still agree with each other and only the
        // data contradicts them.
        a.put32(a.central[0] + field::centralCrc, wrong);
        a.put32(a.local[0] + field::localCrc, wrong);
        MemorySource source(a.bytes);
        auto index = std::make_shared<NameIndex>();
        ArchiveReader archive(source, index);
        EntryReader reader(archive, *archive.find("x.bin"), "");
        // With 5000 bytes in the entry, the first read fills all 4000 and must succeed. The second
        // takes the last 1000, reaches the end and has to report the mismatch.
        Bytes buf(4000);
        EXPECT_EQ(reader.read(buf.data(), buf.size()), 4000u);
        try {
            reader.read(buf.data(), buf.size());
            FAIL() << "mismatch not reported";
        } catch (const ZipError& e) {
            EXPECT_EQ(e.kind(), ZipErrorKind::CrcMismatch);
            EXPECT_NE(std::string(e.what()).find("x.bin"), std::string::npos);
        }
        // The failure sticks: a caller looping on reads cannot spin.
        EXPECT_THROW(reader.read(buf.data(), buf.size()), ZipError);
    }
}

namespace {

// The step at which a damaged archive must be refused: opening the archive, opening its first
// entry, or reading that entry's data.
enum class Stage { Open, EntryOpen, Read };

// One way of damaging a valid archive, with the stage that must refuse it and the kind of error
// expected. `damage` edits the bytes in place before the archive is opened.
struct HostileCase {
    const char* what;
    std::function<void(RawArchive&)> damage;
    Stage stage;
    ZipErrorKind kind;
};

// Sets a size field in both headers so only the one lie under test remains.
void setSizes(RawArchive& a, uint32_t compressed,
              uint32_t uncompressed)
{
    // Both headers must change together, because a size that differs between them is refused when
    // the entry is opened, before its data is read.
    a.put32(a.central[0] + field::centralCompressed, compressed);
    a.put32(a.local[0] + field::localCompressed, compressed);
    a.put32(a.central[0] + field::centralUncompressed, uncompressed);
    a.put32(a.local[0] + field::localUncompressed, uncompressed);
}

// Reads a 32-bit field from the first entry's directory record, so that a case can keep one size
// as it was while changing the other.
uint32_t centralField(const RawArchive& a, size_t f) { return loadLE32(&a.bytes[a.central[0] + f]); }

} // namespace

TEST(ZipReading, RefusesHostileArchives)
{
    // Each case damages a fresh copy of the same two-entry archive. The sizes around 70000 show
    // the limits: declaring 70001 leaves the data one byte short and gives Truncated, while 69999
    // leaves one byte too many and gives TooLong.
    const std::vector<HostileCase> cases = {
        {"no end record", [](RawArchive& a) { a.bytes.resize(a.end); }, Stage::Open, ZipErrorKind::BadArchive},
        {"shorter than an end record", [](RawArchive& a) { a.bytes.resize(10); }, Stage::Open,
         ZipErrorKind::BadArchive},
        {"entry count lies", [](RawArchive& a) { a.put16(a.end + field::endEntriesOnDisk, 3), a.put16(a.end + field::endTotalEntries, 3); },
         Stage::Open, ZipErrorKind::BadArchive},
        {"entry counts disagree", [](RawArchive& a) { a.put16(a.end + field::endEntriesOnDisk, 1); }, Stage::Open,
         ZipErrorKind::BadArchive},
        {"huge entry count", [](RawArchive& a) { a.put16(a.end + field::endEntriesOnDisk, 0xFFFF), a.put16(a.end + field::endTotalEntries, 0xFFFF); },
         Stage::Open, ZipErrorKind::BadArchive},
        {"directory offset plus size wraps 32 bits",
         [](RawArchive& a) { a.put32(a.end + field::endDirectoryOffset, 0xFFFFFF00u); }, Stage::Open,
         ZipErrorKind::BadArchive},
        {"directory runs past the end record",
         [](RawArchive& a) { a.put32(a.end + field::endDirectorySize, 0x10000); }, Stage::Open,
         ZipErrorKind::BadArchive},
        {"name longer than its record",
         [](RawArchive& a) { a.put16(a.central[1] + field::centralNameLength, 0xFFFF); }, Stage::Open,
         ZipErrorKind::BadArchive},
        {"extra field longer than the directory",
         [](RawArchive& a) { a.put16(a.central[0] + field::centralExtraLength, 0x8000); }, Stage::Open,
         ZipErrorKind::BadArchive},
        {"central signature wrong", [](RawArchive& a) { a.bytes[a.central[1]] = 'X'; }, Stage::Open,
         ZipErrorKind::BadArchive},
        {"local header offset past the directory",
         [](RawArchive& a) { a.put32(a.central[0] + field::centralLocalOffset, 0x7FFFFFF0u); }, Stage::EntryOpen,
         ZipErrorKind::BadEntry},
        {"local header offset points into data",
         [](RawArchive& a) { a.put32(a.central[0] + field::centralLocalOffset, 5); }, Stage::EntryOpen,
         ZipErrorKind::BadEntry},
        {"compressed size past the directory",
         [](RawArchive& a) { setSizes(a, 0xFFFFFF00u, centralField(a, field::centralUncompressed)); },
         Stage::EntryOpen, ZipErrorKind::BadEntry},
        {"local method disagrees", [](RawArchive& a) { a.put16(a.local[0] + field::localMethod, 0); },
         Stage::EntryOpen, ZipErrorKind::BadEntry},
        {"local sizes disagree", [](RawArchive& a) { a.put32(a.local[0] + field::localUncompressed, 1); },
         Stage::EntryOpen, ZipErrorKind::BadEntry},
        {"local name length disagrees", [](RawArchive& a) { a.put16(a.local[0] + field::localNameLength, 1); },
         Stage::EntryOpen, ZipErrorKind::BadEntry},
        {"unsupported method",
         [](RawArchive& a) { a.put16(a.central[0] + field::centralMethod, 12), a.put16(a.local[0] + field::localMethod, 12); },
         Stage::EntryOpen, ZipErrorKind::BadEntry},
        {"declares more than it inflates to",
         [](RawArchive& a) { setSizes(a, centralField(a, field::centralCompressed), 70001); }, Stage::Read,
         ZipErrorKind::Truncated},
        {"inflates past its declared size",
         [](RawArchive& a) { setSizes(a, centralField(a, field::centralCompressed), 69999); }, Stage::Read,
         ZipErrorKind::TooLong},
        {"compressed data cut short",
         [](RawArchive& a) { setSizes(a, centralField(a, field::centralCompressed) / 2, 70000); },
         Stage::Read, ZipErrorKind::Truncated},
        {"compressed data is garbage",
         [](RawArchive& a) {
             // The entry's data follows its 30-byte fixed local header and the 16 bytes of
             // "Sheet_1/page.bin". Writing from there spoils the deflate stream but leaves the
             // header valid, so the failure comes while reading.
             for (size_t i = 0; i < 64; ++i)
                 a.bytes[a.local[0] + 30 + 16 + i] = 0xFF;
         },
         Stage::Read, ZipErrorKind::DataError},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The damaged entry comes first, where firstEntry() finds it without a name lookup. The
        // second gives the directory a later record for the cases that damage central[1].
        RawArchive a = buildArchive({{"Sheet_1/page.bin", sampleData(70000), true}, {"b", bytesOf("b"), false}});
        c.damage(a);
        MemorySource source(a.bytes);
        auto index = std::make_shared<NameIndex>();
        try {
            ArchiveReader archive(source, index);
            // Reached only when the constructor did not throw, so a case that should have failed
            // on opening fails the test here.
            ASSERT_NE(c.stage, Stage::Open) << "opened";
            auto entry = archive.firstEntry();
            ASSERT_TRUE(entry);
            EntryReader reader(archive, *entry, "");
            ASSERT_NE(c.stage, Stage::EntryOpen) << "entry opened";
            Bytes buf(8192);
            // Nine reads of 8192 bytes are enough for 70000. The guard stops a reader that keeps
            // returning data, so a broken one fails the test instead of hanging it.
            for (int guard = 0; guard < 1000 && reader.read(buf.data(), buf.size()) > 0; ++guard) {
            }
            FAIL() << "read without error";
        } catch (const ZipError& e) {
            // The kind is compared as well as the fact of throwing, so an archive refused for an
            // unrelated reason does not pass unless the kinds agree.
            EXPECT_EQ(int(e.kind()), int(c.kind)) << e.what();
        }
    }
}
