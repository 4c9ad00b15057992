/*
 * Checks how a package reader hands out entries and its manifest, using real packages written to a
 * scratch directory. Entries come as streams the caller owns, and a cached one leaves a temporary
 * copy once it has been read to its end. The manifest is parsed on first request and the same
 * object is answered afterwards, even after a parse error. Failing to reach the manifest at all is
 * different: that raises an exception on every request made here. The scratch directory must
 * outlive the reader, as it also holds the temporary copies.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../zelcore/ExpectZELThrow.h"
#include "PackageFixture.h"
#include "zel/package/ZELManifest.h"
#include "zel/package/ZELSection.h"

using namespace ZELToolkit;
using ZELCore::ZELString;
using zeltest::Package;
using zeltest::readAll;
using zeltest::ScratchDir;

namespace {

// Longer than the 4096-byte chunk of readAll(), so one read cannot finish it and a copy can be
// caught half made.
const std::string kPayload(50000, 'p');

// The empty entry is there because a stream with nothing to read must still count as read to its
// end.
zeltest::Entries entries(const std::string& manifest = zeltest::manifestText("")) {
    return {{"manifest.xml", manifest}, {"S\\data.bin", kPayload}, {"empty.txt", ""}};
}

// Reading to the end is what completes a cached copy, so after a call with `cache` true the entry
// is expected to be cached.
std::string read(ZELPackageReader& reader, const char16_t* name, bool cache) {
    std::unique_ptr<ZELCore::ZELInputStream> stream(reader.extract(ZELString(name), cache));
    return readAll(*stream);
}

} // namespace

TEST(PackageReader, ExtractsEntriesByArchivePath) {
    ScratchDir dir;
    Package package(dir, entries());
    EXPECT_EQ(read(*package.reader, u"S\\data.bin", false), kPayload);
    EXPECT_EQ(read(*package.reader, u"S/data.bin", false), kPayload);
    EXPECT_EQ(read(*package.reader, u"empty.txt", false), "");
    EXPECT_ZEL_THROW(package.reader->extract(ZELString(u"missing.bin")),
                     ZELCore::ZELDoesNotExistException,
                     u"Requested archive not found in ZEL package",
                     "ZELToolkit::ZELPackageReader::extract");
}

TEST(PackageReader, CachesOnlyEntriesReadToTheirEnd) {
    ScratchDir dir;
    {
        Package package(dir, entries());
        ZELPackageReader& reader = *package.reader;

        read(reader, u"S\\data.bin", false);
        EXPECT_FALSE(reader.isCached(ZELString(u"S\\data.bin")));

        // A first cached stream read only in part: a second request must
        // not see the partial copy, and reading the first on must still
        // work.
        std::unique_ptr<ZELCore::ZELInputStream> first(
            reader.extract(ZELString(u"S\\data.bin"), true));
        char head[100];
        ASSERT_EQ(first->read(head, sizeof head), sizeof head);
        EXPECT_FALSE(reader.isCached(ZELString(u"S\\data.bin")));
        // The second request reads the entry from its start and completes a copy of its own while
        // the first stream is still open at byte 100.
        EXPECT_EQ(read(reader, u"S\\data.bin", true), kPayload);
        EXPECT_TRUE(reader.isCached(ZELString(u"S\\data.bin")));
        // The first stream goes on where it stopped: 100 bytes from before plus the remaining
        // 49900.
        EXPECT_EQ(std::string(head, sizeof head) + readAll(*first), kPayload);
        first.reset();

        // Served from the copy from now on.
        EXPECT_EQ(read(reader, u"S\\data.bin", false), kPayload);
        EXPECT_EQ(read(reader, u"empty.txt", true), "");
        EXPECT_TRUE(reader.isCached(ZELString(u"empty.txt")));
        // One file each for data.bin and empty.txt. The first stream's own copy must not add a
        // third, which is why that stream is destroyed before counting.
        EXPECT_EQ(dir.count("_zelpkgreader_"), 2);

        // An abandoned cached stream leaves no file behind.
        delete reader.extract(ZELString(u"manifest.xml"), true);
        EXPECT_EQ(dir.count("_zelpkgreader_"), 2);
    }
    // The inner block has destroyed the reader, which takes its copies with it; the directory is
    // still there to be counted.
    EXPECT_EQ(dir.count("_zelpkgreader_"), 0);
}

TEST(PackageReader, ManifestIsReadOnceAndLaterFiltersAreIgnored) {
    ScratchDir dir;
    Package package(dir, entries(zeltest::manifestText("", "version=\"6.11\"")));
    // Counts how often the version is offered to it and passes the value on unchanged, so the
    // count shows whether a parse took place with this filter.
    struct CountingFilter : ZELManifestReader {
        CountingFilter() : ZELManifestReader(nullptr, kAll) {}
        double acceptVersion(double v) override {
            ++calls;
            return v;
        }
        int calls = 0;
    } first, second;
    ZELManifest* manifest = package.reader->getManifest(&first);
    EXPECT_DOUBLE_EQ(manifest->version(), 6.11);
    // The same pointer comes back and the second filter is not consulted.
    EXPECT_EQ(package.reader->getManifest(&second), manifest);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 0);

    // A reader of the caller's own collects without touching the manifest.
    CountingFilter own;
    package.reader->getManifest(own);
    // Passing the reader by reference instead of by pointer selects another overload, which parses
    // again although the manifest is already there.
    EXPECT_EQ(own.calls, 1);
}

TEST(PackageReader, EmptyManifestIsEmptyAndBrokenOrTruncatedOnesFail) {
    struct Case {
        std::string manifest;
        std::u16string failure; // empty: the manifest reads without error
        size_t sections;        // read in both cases
    } cases[] = {
        {"", u"", 0},
        {zeltest::manifestText("<Sections><Section name=\"a\"/></Sections>") + '\0', u"", 1},
        {"<zel:Manifest><Sections><Section name=\"a\"/>\n<Section name=\"b\"/>\n</zel:Manifest>",
         u"mismatched tag [line: 3]", 2},
        // Stops with its elements open: an error, not a whole manifest.
        {"<zel:Manifest><Sections><Section name=\"a\"/>", u"no element found [line: 1]", 1},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        Package package(dir, entries(c.manifest));
        if (!c.failure.empty()) {
            try {
                package.reader->getManifest();
                // This records the failure without leaving the test, so the second request below
                // is still checked.
                ADD_FAILURE() << "no error for a broken manifest";
            } catch (const ZELCore::ZELIOException& e) {
                EXPECT_EQ(std::u16string(e.message()), c.failure);
            }
        }
        // After a parse error what was read stays and is answered again.
        ZELManifest* manifest = package.reader->getManifest();
        ASSERT_NE(manifest, nullptr);
        EXPECT_EQ(manifest->sections().size(), c.sections);
    }
}

TEST(PackageReader, UnreadablePackageIsNotAnsweredAsEmptyManifest) {
    ScratchDir dir;
    std::string path = dir.file("bad.zel");
    FILE* f = fopen(path.c_str(), "wb");
    fputs("(ZEL V06.11)not a zip archive at all", f);
    // Closing flushes the text to disk before the reader looks at it.
    fclose(f);
    ZELPackageReader reader(ZELCore::ZELFile(path.c_str()), ZELString());
    EXPECT_THROW(reader.getManifest(), ZELCore::ZELException);
    // Asked twice because a failure must not be remembered as an empty manifest, which a second
    // call would then answer.
    EXPECT_THROW(reader.getManifest(), ZELCore::ZELException);

    // Made inside the first directory, since that is the temporary folder by now. The two are
    // destroyed in reverse order, which restores the environment step by step.
    ScratchDir other;
    Package noManifest(other, {{"other.xml", "<a/>"}});
    EXPECT_THROW(noManifest.reader->getManifest(), ZELCore::ZELDoesNotExistException);
    EXPECT_THROW(noManifest.reader->getManifest(), ZELCore::ZELDoesNotExistException);
}

TEST(PackageReader, ThousandsOfSectionsAreRead) {
    std::string body = "<Sections>";
    // Each section has a nested table with one resource, such as "s0\t.png", where the doubled
    // backslash in the source gives a real backslash and not a tab. The package holds no such
    // files; only the manifest is read.
    for (int i = 0; i < 5000; ++i)
        body += "<Section type=\"com.kestrane.zel.eFolio\" name=\"s" + std::to_string(i) +
                "\"><Toc><Resource role=\"thumbnail\" href=\"s" + std::to_string(i) +
                "\\t.png\"/></Toc></Section>";
    body += "</Sections>";
    ScratchDir dir;
    Package package(dir, entries(zeltest::manifestText(body)));
    EXPECT_EQ(package.reader->getManifest()->sections().size(), 5000u);
}
