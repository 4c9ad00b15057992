/*
 * Takes whole packages through ExtractThumbnail and reads pixels of the result. Each test builds a
 * package from sections and entries, extracts it into a box and compares chosen points with the
 * picture's colour or with the fallback's. The tests also cover the size and time limits, decoders
 * that abort or hang, and several extractions at once. Where scratch copies are counted, none may
 * remain once extraction has returned.
 */
#include "zelshell/resource_ids.h"
#include "zelshell/thumbnail.h"
#include "zelshell/thumbnail_limits.h"

#include "support/thumbnail_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace ZELShell {
namespace {

using shelltest::Section;
using zelplatform::kWhite;
using zelplatform::makeColour;

// A 4 x 2 fallback in a colour no test picture has.
std::unique_ptr<zelplatform::ResourceLibrary> Fallback() {
    std::string error;
    auto library = zelplatform::parseResourceLibrary(
        "bitmap 110 4 2\n colour d 203040\n row dddd\n row dddd\nend\n", &error);
    EXPECT_NE(library, nullptr) << error;
    return library;
}
const zelplatform::Colour kFallbackColour = makeColour(0x20, 0x30, 0x40);

class PackageThumbnail : public testing::Test {
protected:
    // Writes the manifest first and then the given entries, so a test can name a thumbnail in the
    // manifest and leave its entry out. The counter gives each package of a test its own file
    // name.
    std::string Package(const std::vector<Section>& sections, const shelltest::Entries& files) {
        shelltest::Entries entries{{"manifest.xml", shelltest::ManifestFor(sections)}};
        entries.insert(entries.end(), files.begin(), files.end());
        const std::string path = imaging.dir().file("p" + std::to_string(++count) + ".zel");
        shelltest::WritePackage(path, entries);
        return path;
    }
    // Returns an empty Picture if there is no bitmap, so the failure is recorded without reading
    // through a null pointer.
    shelltest::Picture Extract(const std::string& path, int width = 96, int height = 96) {
        zelplatform::BitmapPtr bitmap = ExtractThumbnail(ZELCore::ZELString(path.c_str()), width, height, fallback.get());
        EXPECT_NE(bitmap, nullptr);
        return bitmap ? shelltest::Read(*bitmap) : shelltest::Picture{};
    }

    shelltest::ImagingFixture imaging;
    std::unique_ptr<zelplatform::ResourceLibrary> fallback = Fallback();
    int count = 0;
};

const std::string kRed = shelltest::SolidRgb(200, 100, 255, 0, 0).bytes();
const std::string kBlue = shelltest::SolidRgb(100, 200, 0, 0, 255).bytes();
const std::string kJunk = "this is no picture";

TEST_F(PackageThumbnail, FirstDecodableThumbnailWinsInManifestOrder) {
    struct Case {
        const char* what;
        std::vector<Section> sections;
        shelltest::Entries files;
        zelplatform::Colour expected;
    } cases[] = {
        {"undecodable first section, picture in the second",
         {{"a", {"a\\t.png"}}, {"b", {"b\\t.png"}}},
         {{"a\\t.png", kJunk}, {"b\\t.png", kRed}},
         makeColour(255, 0, 0)},
        {"two in one section, the first undecodable",
         {{"a", {"a\\1.png", "a\\2.png"}}},
         {{"a\\1.png", kJunk}, {"a\\2.png", kRed}},
         makeColour(255, 0, 0)},
        {"later sections are not examined",
         {{"a", {"a\\t.png"}}, {"b", {"b\\t.png"}}},
         {{"a\\t.png", kBlue}, {"b\\t.png", kRed}},
         makeColour(0, 0, 255)},
        {"no thumbnail at all", {{"a", {}}}, {}, kFallbackColour},
        {"a missing entry ends the search", {{"a", {"a\\gone.png", "a\\t.png"}}}, {{"a\\t.png", kRed}},
         kFallbackColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const shelltest::Picture p = Extract(Package(c.sections, c.files));
        // Guards the corner read below. The 200 x 100 picture and the 4 x 2 fallback both give a
        // height of 72, the 100 x 200 picture one of 96.
        ASSERT_GT(p.format.height, 50);
        // The bottom right corner always belongs to the picture, as margins are added only on the
        // left and at the top.
        EXPECT_EQ(p.at(p.format.width - 1, p.format.height - 1), c.expected);
        EXPECT_EQ(imaging.countFiles("TempZELThumbnail"), 0) << "the scratch copy is removed";
    }
}

TEST_F(PackageThumbnail, FitsThePictureWithLeftAndTopMarginsOnly) {
    const shelltest::Picture wide = Extract(Package({{"a", {"t"}}}, {{"t", kRed}}));
    EXPECT_EQ(wide.format.width, 96);
    // 200 x 100 shrinks to 96 x 48. The top margin is (96 - 48) / 2 = 24 rows, so the height is 24
    // + 48 = 72 and row 24 is the first red one.
    EXPECT_EQ(wide.format.height, 72);
    EXPECT_EQ(wide.at(0, 23), kWhite);
    EXPECT_EQ(wide.at(0, 24), makeColour(255, 0, 0));

    const shelltest::Picture tall = Extract(Package({{"a", {"t"}}}, {{"t", kBlue}}));
    EXPECT_EQ(tall.format.width, 72);
    EXPECT_EQ(tall.format.height, 96);
    EXPECT_EQ(tall.at(23, 0), kWhite);
    EXPECT_EQ(tall.at(24, 0), makeColour(0, 0, 255));

    // A 1 x 200 picture in a 96 x 96 box keeps a column of one pixel.
    const shelltest::Picture thin =
        Extract(Package({{"a", {"t"}}}, {{"t", shelltest::SolidRgb(1, 200, 0, 255, 0).bytes()}}));
    // Scaling gives a width of 0.48, which is raised to 1. The left margin is (96 - 1) / 2 = 47,
    // so the bitmap is 48 wide and column 47 holds the picture.
    EXPECT_EQ(thin.format.width, 48);
    EXPECT_EQ(thin.at(47, 95), makeColour(0, 255, 0));
}

TEST_F(PackageThumbnail, ResourcesOfEveryChunkCountAreCopiedWhole) {
    // Rows of 4 bytes after an 18-byte header: sizes just under, at and
    // over one 16384-byte read.
    for (std::uint32_t height : {4091u, 4092u, 9000u}) {
        TessaTest::RawImage image = shelltest::SolidRgb(1, height, 9, 9, 9);
        // The last row has a colour of its own, so a copy that lost its tail would show. The box
        // has the picture's exact size, which keeps that row unscaled.
        image.rows.back() = {1, 2, 3, 255};
        const std::string bytes = image.bytes();
        SCOPED_TRACE(bytes.size());
        const shelltest::Picture p = Extract(Package({{"a", {"t"}}}, {{"t", bytes}}), 1, int(height));
        EXPECT_EQ(p.at(0, p.format.height - 1), makeColour(1, 2, 3)) << "the last row arrived";
    }
}

TEST_F(PackageThumbnail, AFaultyDecoderGivesTheFallbackAndLeavesTheCallerRunning) {
    const std::string aborting = Package({{"a", {"t"}}}, {{"t", "ABRT and more"}});
    const shelltest::Picture p = Extract(aborting);
    // The fallback fills 96 x 48 below a margin of 24 rows, so its bottom right pixel is at 95,
    // 71.
    EXPECT_EQ(p.at(95, 71), kFallbackColour);
    EXPECT_EQ(imaging.countFiles("TempZELThumbnail"), 0);

    ThumbnailLimits limits = GetThumbnailLimits();
    limits.timeLimit = std::chrono::milliseconds(300);
    SetThumbnailLimits(limits);
    const auto start = std::chrono::steady_clock::now();
    const shelltest::Picture hung = Extract(Package({{"a", {"t"}}}, {{"t", "HANG forever"}}));
    // Far above the limit of 300 milliseconds, so a slow machine does not fail the test, yet low
    // enough to notice a wait that never ends.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(hung.at(95, 71), kFallbackColour);
    EXPECT_EQ(imaging.countFiles("TempZELThumbnail"), 0);
}

TEST_F(PackageThumbnail, SimultaneousExtractionsKeepTheirCopiesApart) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's allocator takes no care of fork(): a copy made while
    // another thread allocates waits forever on its lock (and the run ends
    // at the time limit with the fallback picture).
    GTEST_SKIP() << "the address sanitizer's allocator is not safe across fork";
#endif
    // Both packages are written before any thread starts, because Package changes the counter
    // without a lock. Each thread then writes only its own element of pictures.
    const std::string red = Package({{"a", {"t"}}}, {{"t", kRed}});
    const std::string blue = Package({{"a", {"t"}}}, {{"t", kBlue}});
    shelltest::Picture pictures[8];
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] { pictures[i] = Extract(i % 2 ? blue : red); });
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(pictures[i].at(pictures[i].format.width - 1, pictures[i].format.height - 1),
                  i % 2 ? makeColour(0, 0, 255) : makeColour(255, 0, 0));
    EXPECT_EQ(imaging.countFiles("TempZELThumbnail"), 0);
}

TEST_F(PackageThumbnail, OversizedResourcesArePassedOver) {
    ThumbnailLimits limits = GetThumbnailLimits();
    // The small picture takes 18 + 2 * 2 * 4 = 34 bytes and the big one 40018. The big one comes
    // first in the manifest, so red in the result means the search went on past it.
    limits.maxResourceBytes = 1000;
    SetThumbnailLimits(limits);
    const std::string small = shelltest::SolidRgb(2, 2, 255, 0, 0).bytes();
    const std::string big = shelltest::SolidRgb(100, 100, 0, 0, 255).bytes();
    const shelltest::Picture p = Extract(Package({{"a", {"big", "small"}}}, {{"big", big}, {"small", small}}));
    // A square picture fills the box without margins, so the corner is at 95, 95.
    EXPECT_EQ(p.at(95, 95), makeColour(255, 0, 0));
}

}  // namespace
}  // namespace ZELShell
