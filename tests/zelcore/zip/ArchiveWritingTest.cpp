// Writing archives at the format layer, read back by the format layer's own
// reader; interoperability with other tools is proven by the integration
// tests.

#include "ZipTestSupport.h"

#include "zelcore/zip/ArchiveReader.h"
#include "zelcore/zip/ArchiveWriter.h"
#include "zelcore/zip/EntryReader.h"
#include "zelcore/zip/TraditionalCipher.h"
#include "zelcore/zip/ZipError.h"

#include <gtest/gtest.h>

using namespace ZELCore::zip;
using namespace ziptest;

namespace {

// Describes an entry with fixed time and fixed "random" bytes, so that a run can be repeated
// exactly. An empty password leaves the entry unencrypted.
NewEntry entryNamed(const std::string& name, int level = -1, const std::string& password = "")
{
    NewEntry e;
    e.name = name;
    e.level = level;
    e.password = password;
    // Built as 13 << 11 | 25 << 5 | 20 / 2, with seconds kept in steps of two. The high byte,
    // 0x6B, is also what a decrypted encryption header must end with in the wrong password test.
    e.dosTime = 0x6B2A; // 13:25:20
    e.dosDate = 0x5996; // 2024-12-22
    for (size_t i = 0; i < e.randomBytes.size(); ++i)
        e.randomBytes[i] = uint8_t(i * 37 + 11);
    return e;
}

// Opens the finished bytes with a new reader and a new index, so the result depends on what was
// written and not on state left in the writer.
Bytes readBack(const Bytes& archiveBytes, const std::string& name, const std::string& password = "")
{
    MemorySource source(archiveBytes);
    auto index = std::make_shared<NameIndex>();
    ArchiveReader archive(source, index);
    auto entry = archive.find(name);
    if (!entry)
        throw std::runtime_error("not found: " + name);
    EntryReader reader(archive, *entry, password);
    Bytes out, buf(3000);
    while (size_t n = reader.read(buf.data(), buf.size()))
        out.insert(out.end(), buf.begin(), buf.begin() + n);
    return out;
}

// Starts an entry and passes the data on in pieces; 300000 bytes go out as 39 writes. There is no
// call to end the entry: the next startEntry or the writer's close() does that. With empty data
// nothing is written at all, so an empty entry consists of its start alone.
void writeEntry(ArchiveWriter& w, const NewEntry& e, const Bytes& data, size_t chunk = 7777)
{
    w.startEntry(e);
    for (size_t at = 0; at < data.size(); at += chunk)
        w.write(data.data() + at, std::min(chunk, data.size() - at));
}

} // namespace

TEST(ZipWriting, RoundTripsEveryLevelWithAndWithoutPassword)
{
    const Bytes big = sampleData(300000, 3);
    for (int level : {-1, 0, 1, 2, 5, 8, 9}) {
        for (const std::string password : {"", "s3cret"}) {
            SCOPED_TRACE("level " + std::to_string(level) + (password.empty() ? "" : " encrypted"));
            // The sink already holds 12 bytes, so the archive does not begin at position 0. The
            // writer has to count them in its offsets, which is why archiveOffset() is expected to
            // be 0 below and not 12.
            MemorySink sink(bytesOf("(ZEL V06.11)"));
            ArchiveWriter writer(sink);
            // The empty entry comes first and is followed by others, so ending it must leave the
            // next entry's position right.
            writeEntry(writer, entryNamed("empty", level, password), {});
            writeEntry(writer, entryNamed("big.bin", level, password), big);
            writeEntry(writer, entryNamed("small", level, password), bytesOf("hello"));
            writer.close();

            EXPECT_EQ(readBack(sink.data, "empty", password), Bytes{});
            EXPECT_EQ(readBack(sink.data, "big.bin", password), big);
            EXPECT_EQ(readBack(sink.data, "small", password), bytesOf("hello"));

            MemorySource source(sink.data);
            auto index = std::make_shared<NameIndex>();
            ArchiveReader archive(source, index);
            EXPECT_EQ(archive.archiveOffset(), 0u) << "offsets count the package header";
            EXPECT_EQ(archive.find("big.bin")->header.fields.flags, entryFlagsFor(level, !password.empty()));
        }
    }
}

TEST(ZipWriting, SetsTheLevelAndEncryptionFlags)
{
    EXPECT_EQ(entryFlagsFor(9, false), 0x0002);
    EXPECT_EQ(entryFlagsFor(8, false), 0x0002);
    EXPECT_EQ(entryFlagsFor(2, false), 0x0004);
    EXPECT_EQ(entryFlagsFor(1, false), 0x0006);
    EXPECT_EQ(entryFlagsFor(-1, false), 0x0000);
    // 0x0006 for level 1, plus two bits for encryption: in the ZIP format 0x0001 marks an
    // encrypted entry and 0x0008 says that checksum and sizes follow the data.
    EXPECT_EQ(entryFlagsFor(1, true), 0x000F);
}

TEST(ZipWriting, StoresAnEmptyNameAsDash)
{
    MemorySink sink;
    ArchiveWriter writer(sink);
    writeEntry(writer, entryNamed(""), bytesOf("x"));
    writer.close();
    MemorySource source(sink.data);
    auto index = std::make_shared<NameIndex>();
    ArchiveReader archive(source, index);
    // Taken by position, because looking up an empty name finds nothing.
    EXPECT_EQ(archive.firstEntry()->storedName, "-");
}

TEST(ZipWriting, AWrongPasswordIsRefusedOnTheFirstRead)
{
    const Bytes data = sampleData(20000, 5);
    MemorySink sink;
    ArchiveWriter writer(sink);
    writeEntry(writer, entryNamed("secret.bin", 6, "right"), data);
    writer.close();

    MemorySource source(sink.data);
    auto index = std::make_shared<NameIndex>();
    ArchiveReader archive(source, index);
    const EntryInfo entry = *archive.find("secret.bin");
    // Most wrong passwords fail the check byte; about one in 256 passes it
    // and must still be refused once the data does not decode.
    auto passesCheckByte = [&](const std::string& password) {
        // The encryption header follows the 30 fixed bytes and the name of the local header.
        // Counting from the start of the sink works because this is the first entry and nothing
        // was put in front of it.
        Bytes header(sink.data.begin() + 30 + entry.header.nameLength,
                     sink.data.begin() + 30 + entry.header.nameLength + kEncryptionHeaderSize);
        // The cipher's keys change with each byte it handles, so every try needs a new one.
        TraditionalCipher(password).decrypt(header.data(), header.size());
        // The last byte of the header repeats the high byte of the entry's time, here 0x6B. It
        // cannot come from the checksum, which is not known until the data has been written.
        return header.back() == uint8_t(entry.header.fields.dosTime >> 8);
    };
    int passed = 0;
    // At one in 256, about eight of 2000 passwords should pass the check byte, enough to exercise
    // the later refusal as well. The passwords and the header bytes are fixed, so the number is
    // the same in each run.
    for (int i = 0; i < 2000; ++i) {
        const std::string password = "wrong" + std::to_string(i);
        passed += passesCheckByte(password);
        EntryReader reader(archive, entry, password);
        Bytes buf(data.size());
        try {
            size_t n = 0;
            while (size_t got = reader.read(buf.data() + n, buf.size() - n))
                n += got;
            FAIL() << password << " read " << n << " bytes";
        } catch (const ZipError& e) {
            ASSERT_EQ(e.kind(), ZipErrorKind::BadPassword) << password << ": " << e.what();
        }
    }
    // Guards the test itself: with no password past the check byte, only the easy refusal would
    // have been tried.
    EXPECT_GT(passed, 0) << "no wrong password got past the check byte";
    EXPECT_TRUE(passesCheckByte("right"));
    EXPECT_EQ(readBack(sink.data, "secret.bin", "right"), data);
}

TEST(ZipWriting, HoldsAtMost65535Entries)
{
    MemorySink sink;
    ArchiveWriter writer(sink);
    for (int i = 0; i < 0xFFFF; ++i)
        writeEntry(writer, entryNamed(std::to_string(i), 0), {});
    // Names "0" to "65534" fill the 16-bit count, so one more must be refused. The refusal comes
    // before the archive is touched, and close() still works afterwards.
    EXPECT_THROW(writer.startEntry(entryNamed("one too many", 0)), ZipError);
    writer.close();
    MemorySource source(sink.data);
    ArchiveReader archive(source, std::make_shared<NameIndex>());
    EXPECT_EQ(archive.entryCount(), 0xFFFFu);
    EXPECT_TRUE(archive.find("65534"));
}

TEST(ZipWriting, RefusesWhatTheFormatCannotHold)
{
    {
        SCOPED_TRACE("entry count");
        MemorySink sink;
        WriterLimits limits;
        limits.maxEntries = 2;
        ArchiveWriter writer(sink, limits);
        writeEntry(writer, entryNamed("a"), bytesOf("a"));
        writeEntry(writer, entryNamed("b"), bytesOf("b"));
        try {
            writer.startEntry(entryNamed("c"));
            FAIL();
        } catch (const ZipError& e) {
            EXPECT_EQ(e.kind(), ZipErrorKind::FormatLimit);
        }
        writer.close(); // what was written stays a sound archive
        EXPECT_EQ(readBack(sink.data, "b"), bytesOf("b"));
    }
    {
        SCOPED_TRACE("entry size");
        MemorySink sink;
        WriterLimits limits;
        limits.maxEntryBytes = 1000;
        ArchiveWriter writer(sink, limits);
        writer.startEntry(entryNamed("big"));
        Bytes data = sampleData(600);
        writer.write(data.data(), data.size());
        // 600 + 600 exceeds the limit of 1000. The write is refused as a whole, without taking the
        // 400 bytes that would fit, so the entry stays good and reads back as the first 600.
        EXPECT_THROW(writer.write(data.data(), data.size()), ZipError);
        writer.close();
        EXPECT_EQ(readBack(sink.data, "big"), data);
    }
    {
        SCOPED_TRACE("archive size");
        MemorySink sink;
        WriterLimits limits;
        limits.maxArchiveBytes = 5000;
        ArchiveWriter writer(sink, limits);
        // Level 0 stores the data as it is, so 100000 bytes are sure to pass the limit of 5000;
        // compression might have made the size hard to foresee.
        writer.startEntry(entryNamed("a", 0));
        Bytes data = sampleData(100000);
        EXPECT_THROW(writer.write(data.data(), data.size()), ZipError);
        // The entry is broken now; the archive refuses to pretend otherwise.
        EXPECT_THROW(writer.close(), ZipError);
    }
    {
        SCOPED_TRACE("name length");
        MemorySink sink;
        ArchiveWriter writer(sink);
        EXPECT_NO_THROW(writer.startEntry(entryNamed(std::string(kMaxWrittenNameBytes, 'n'))));
        // One byte above the limit, right after a name of exactly the limit was accepted, so the
        // boundary is checked from both sides.
        EXPECT_THROW(writer.startEntry(entryNamed(std::string(kMaxWrittenNameBytes + 1, 'n'))), ZipError);
    }
}
