/*
 * Checks that thumbnail extraction hands back a picture even when the package cannot be used, and
 * that the resources it falls back on are present. The extraction tests pass bad paths, missing
 * pictures or extreme boxes through Extract, which copies the result into a plain Picture. The
 * last two tests load the library, once from the source tree and once through the lookup the
 * extension itself uses.
 */
#include "zelshell/resource_ids.h"
#include "zelshell/shell_resources.h"
#include "zelshell/thumbnail.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace ZELShell {
namespace {

using zelplatform::Colour;
using zelplatform::kWhite;

// A fallback picture of 4 by 2 dark pixels, fitted like any 2:1 picture.
std::unique_ptr<zelplatform::ResourceLibrary> LibraryWithFallback() {
    std::string error;
    auto library = zelplatform::parseResourceLibrary(
        "bitmap 110 4 2\n colour d 203040\n row dddd\n row dddd\nend\n", &error);
    EXPECT_NE(library, nullptr) << error;
    return library;
}

struct Picture {
    zelplatform::BitmapFormat format;
    std::vector<Colour> pixels;
};

// Copies format and pixels out so that the bitmap can be freed on return. A null bitmap is
// recorded as a failure and gives a zero-sized Picture without pixels, so callers must check the
// size before indexing.
Picture Extract(const ZELCore::ZELString& path, std::int32_t width, std::int32_t height,
                const zelplatform::ResourceLibrary* resources) {
    zelplatform::BitmapPtr bitmap = ExtractThumbnail(path, width, height, resources);
    EXPECT_NE(bitmap, nullptr);
    if (!bitmap)
        return {};
    return {zelplatform::getBitmapFormat(*bitmap), zelplatform::readBitmapPixels(*bitmap)};
}

TEST(ExtractThumbnail, AnythingThatIsNoUsablePackageGetsTheFittedFallback) {
    const auto library = LibraryWithFallback();
    // A missing file, an empty path and a directory must all end in the same fallback.
    const char* paths[] = {"/nonexistent/missing.zel", "", "/"};
    for (const char* path : paths) {
        const Picture p = Extract(path, 96, 96, library.get());
        EXPECT_EQ(p.format.width, 96);
        // The 4 by 2 picture scales to 96 by 48. The top margin is (96 - 48) / 2 = 24 and there is
        // none below, so the height is 24 + 48 = 72 and the picture starts at row 24.
        EXPECT_EQ(p.format.height, 72);
        EXPECT_EQ(p.format.bitsPerPixel, zelplatform::screenBitsPerPixel());
        ASSERT_EQ(p.pixels.size(), 96u * 72u);
        EXPECT_EQ(p.pixels[23 * 96], kWhite) << "last margin row";
        EXPECT_EQ(p.pixels[24 * 96], zelplatform::makeColour(0x20, 0x30, 0x40)) << "first picture row";
    }
}

TEST(ExtractThumbnail, WithoutAFallbackPictureGivesABlankOne) {
    std::string error;
    const auto noPictures = zelplatform::parseResourceLibrary("string 103 \"x\"\n", &error);
    ASSERT_NE(noPictures, nullptr) << error;
    // Having no library at all and having one without the fallback picture must look the same to
    // the caller.
    const zelplatform::ResourceLibrary* libraries[] = {nullptr, noPictures.get()};
    for (const zelplatform::ResourceLibrary* resources : libraries) {
        const Picture p = Extract("missing.zel", 96, 64, resources);
        EXPECT_EQ(p.format.width, 80);  // the blank source is square: 64 wide, 16 left margin
        EXPECT_EQ(p.format.height, 64);
        EXPECT_EQ(p.pixels, std::vector<Colour>(80 * 64, kWhite));
    }
}

TEST(ExtractThumbnail, DegenerateOrHugeBoxesStillGiveAValidPicture) {
    const auto library = LibraryWithFallback();
    // A side below one counts as one. For INT_MIN by 5 the width is 1, the height of half a pixel
    // is raised to 1, and the top margin is (5 - 1) / 2 = 2, which makes 1 by 3.
    struct Case {
        std::int32_t width, height, expectedWidth, expectedHeight;
    } cases[] = {
        {0, 0, 1, 1},
        {-10, -10, 1, 1},
        {INT_MIN, 5, 1, 3},
        {INT_MAX, INT_MAX, 1, 1},  // too large to make: one white pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const Picture p = Extract("missing.zel", c.width, c.height, library.get());
        EXPECT_EQ(p.format.width, c.expectedWidth);
        EXPECT_EQ(p.format.height, c.expectedHeight);
    }
}

TEST(ShellResources, TheShippedLibraryHasEveryTextAndPicture) {
    std::string error;
    const auto library =
        zelplatform::loadResourceLibrary(std::string(ZEL_SOURCE_DIR) + "/resources/ZELShellExtensionRes.txt", &error);
    ASSERT_NE(library, nullptr) << error;
    // loadString gives an empty string for a missing number, so this catches both absent and blank
    // entries. The numbers have gaps, and one left out of the list is not checked.
    for (std::uint32_t id : {100, 103, 104, 105, 106, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 120, 121,
                             125, 127})
        EXPECT_FALSE(library->loadString(id).empty()) << "string " << id;
    for (std::uint32_t id : {kBitmapMenuPublishAndMail, kBitmapMenuPublish, kBitmapFallbackThumbnail})
        EXPECT_NE(library->loadBitmap(id), nullptr) << "bitmap " << id;
}

TEST(ShellResources, TheBuildTreeCopyIsFoundBesideTheBinary) {
    std::string error;
    // The path and error are streamed after the load has run, so a failure shows where the library
    // was looked for and why it did not load.
    EXPECT_NE(LoadShellResources(&error), nullptr) << ShellResourcesPath() << ": " << error;
}

}  // namespace
}  // namespace ZELShell
