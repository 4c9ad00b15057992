/*
 * Checks how decoded pictures become bitmaps, at three levels. The first tests hand rows from
 * memory to PrepareBitmapInfo and look at the header, colour table, stride and converted bytes.
 * The next write raw pictures to a folder and convert them with CreateBitmapFromFile, including
 * refusals and the limit on decoded size. The last one runs ReadThumbnail, which shrinks while
 * rows stream, and demands the same pixels as a whole decode that is fitted afterwards. The
 * thumbnail limits are shared state, so the test that tightens them has to put them back.
 */
#include "zelshell/image_bitmap.h"
#include "zelshell/thumbnail.h"
#include "zelshell/thumbnail_limits.h"
#include "zelcore/ZELString.h"
#include "zelthumbnail/road.h"
#include "tessa/session/exceptions.h"

#include "../tessa/support/memory_rows.h"
#include "support/thumbnail_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

namespace ZELShell {
namespace {

using zelplatform::BitmapInfo;
using zelplatform::makeColour;

// Holds everything PrepareBitmapInfo gives out and frees it when the test block ends, also when an
// ASSERT leaves early. The result starts as E_FAIL, so a call that never happened cannot pass for
// success.
struct Prepared {
    HRESULT hr = E_FAIL;
    BitmapInfo* info = nullptr;
    std::int32_t stride = 0;
    std::unique_ptr<Tessa::RowProviderInterface> rows;
    ~Prepared() { FreeBitmapInfo(info); }
    // The colour table continues past the first entry behind the header, so it is indexed through
    // a pointer to that entry. The caller keeps i within the table.
    const zelplatform::RgbQuad& colour(int i) const { return (&info->bmiColors[0])[i]; }
};

// The provider pointer goes in and out: PrepareBitmapInfo may put another provider in its place.
// Ownership is therefore taken after the call, of whichever pointer is left in rows.
void Prepare(Prepared& p, Tessa::RowProviderInterface* provider) {
    Tessa::RowProviderInterface* rows = provider;
    p.hr = PrepareBitmapInfo(&p.info, &p.stride, &rows, false);
    p.rows.reset(rows);
}

TEST(PrepareBitmapInfo, RgbRowsAre32BitWithRedAndBlueExchanged) {
    Prepared p;
    Prepare(p, new TessaTest::MemoryRows(Tessa::RgbModel(32), 3,
                                         {{10, 20, 30, 40, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                          {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}));
    ASSERT_EQ(p.hr, S_OK);
    // 3 pixels of 4 bytes make 12, already a multiple of four, so no padding is added.
    EXPECT_EQ(p.stride, 12);
    const auto& h = p.info->bmiHeader;
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 3);
    EXPECT_EQ(h.biHeight, 3) << "positive: bottom-up";
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 32);
    EXPECT_EQ(h.biClrUsed, 0u);
    EXPECT_EQ(h.biXPelsPerMeter, 1);
    const auto rows = TessaTest::pullRows(*p.rows);
    ASSERT_EQ(rows.size(), 3u);
    // Bytes 0 and 2 of each pixel change places while 1 and 3 stay: 10, 20, 30, 40 becomes 30, 20,
    // 10, 40, and the second pixel 1, 2, 3, 4 becomes 3, 2, 1, 4.
    EXPECT_EQ(TessaTest::head(rows[0], 8), (std::vector<std::uint8_t>{30, 20, 10, 40, 3, 2, 1, 4}));
}

TEST(PrepareBitmapInfo, TablesAndStridesFollowTheDataModel) {
    {
        std::vector<Tessa::Rgba> entries(16, Tessa::makeRgba(0, 0, 0));
        entries[3] = Tessa::makeRgba(255, 0, 0);
        entries[4] = Tessa::makeRgba(1, 2, 3);
        Prepared p;
        Prepare(p, new TessaTest::MemoryRows(Tessa::RgbPalettedModel(16, entries.data()), 5, {{0, 1, 2, 3, 4}}));
        ASSERT_EQ(p.hr, S_OK);
        // 5 pixels of one byte, rounded up to the next multiple of four.
        EXPECT_EQ(p.stride, 8);
        EXPECT_EQ(p.info->bmiHeader.biBitCount, 8);
        // The table keeps the 16 entries of the model, although 8 bits could address 256.
        EXPECT_EQ(p.info->bmiHeader.biClrUsed, 16u);
        const auto& red = p.colour(3);
        // Table entries are stored blue first, and the reserved byte has to be 0.
        EXPECT_EQ((std::vector<int>{red.rgbBlue, red.rgbGreen, red.rgbRed, red.rgbReserved}),
                  (std::vector<int>{0, 0, 255, 0}));
        EXPECT_EQ(p.colour(4).rgbBlue, 3);
    }
    {
        Prepared p;
        Prepare(p, new TessaTest::MemoryRows(Tessa::RgbGrayModel(), 5, {{0, 1, 2, 3, 4}}));
        ASSERT_EQ(p.hr, S_OK);
        EXPECT_EQ(p.stride, 8);
        EXPECT_EQ(p.info->bmiHeader.biClrUsed, 256u);
        // The grey model brings no table of its own, so one is made in which entry n has n in its
        // colour channels.
        EXPECT_EQ(p.colour(200).rgbRed, 200);
        EXPECT_EQ(p.colour(200).rgbBlue, 200);
    }
    {
        // Bitonal: two implied entries, filled so that bit 1 (the library's
        // black) shows black on white.
        Prepared p;
        Prepare(p, new TessaTest::MemoryRows(Tessa::BitonalModel(), 9, {{0x80, 0x00}}));
        ASSERT_EQ(p.hr, S_OK);
        // 9 pixels of one bit need 2 bytes, which are padded to 4.
        EXPECT_EQ(p.stride, 4);
        EXPECT_EQ(p.info->bmiHeader.biBitCount, 1);
        // Zero means the full table for the bit depth, here two entries, and both are read below.
        EXPECT_EQ(p.info->bmiHeader.biClrUsed, 0u);
        EXPECT_EQ(p.colour(0).rgbRed, 255);
        EXPECT_EQ(p.colour(1).rgbRed, 0);
    }
    {
        // Promotion turns any model into 32-bit rows, blue first.
        Tessa::RowProviderInterface* rows = new TessaTest::MemoryRows(Tessa::BitonalModel(), 2, {{0x80}});
        Prepared p;
        // Called directly and not through Prepare, which passes false for the promotion flag.
        p.hr = PrepareBitmapInfo(&p.info, &p.stride, &rows, true);
        p.rows.reset(rows);
        ASSERT_EQ(p.hr, S_OK);
        // 2 pixels of 4 bytes each after promotion, no longer one bit each.
        EXPECT_EQ(p.stride, 8);
        EXPECT_EQ(p.info->bmiHeader.biBitCount, 32);
        const auto pulled = TessaTest::pullRows(*p.rows);
        // The top two bits of 0x80 are 1 and 0, so the first pixel is black and the second, 4
        // bytes further on, is white. Only the three colour bytes are compared; the fourth is left
        // open.
        EXPECT_EQ(TessaTest::head(pulled[0], 3), (std::vector<std::uint8_t>{0, 0, 0}));
        EXPECT_EQ(TessaTest::head(std::vector<std::uint8_t>(pulled[0].begin() + 4, pulled[0].end()), 3),
                  (std::vector<std::uint8_t>{255, 255, 255}));
    }
}

// A raw picture through the whole conversion, as the thumbnail road does.
struct Converted {
    HRESULT hr = E_FAIL;
    zelplatform::BitmapPtr bitmap;
};

// Passes the handle to an owning pointer whatever the result. It starts as null, so a failed
// conversion leaves the bitmap empty.
Converted ConvertFile(const std::string& path) {
    Converted c;
    HBITMAP handle = nullptr;
    const ZELCore::ZELString name(path.c_str());
    c.hr = CreateBitmapFromFile(&handle, name, nullptr);
    c.bitmap = zelplatform::adoptHandle(handle);
    return c;
}

TEST(CreateBitmapFromFile, PicturesOfEveryModelComeOutUpright) {
    shelltest::ImagingFixture imaging;
    struct Case {
        const char* name;
        TessaTest::RawImage image;
        // The first and last rows differ in colour in each case, so a picture that comes out
        // upside down is noticed.
        zelplatform::Colour top, bottom;
    };
    TessaTest::RawImage rgb = shelltest::SolidRgb(3, 3, 0, 0, 0);
    rgb.rows[0] = {10, 20, 30, 255, 10, 20, 30, 255, 10, 20, 30, 255};
    TessaTest::RawImage palette;
    palette.colourKind = 2;
    palette.bitsUsed = 8;
    palette.width = 5;
    palette.height = 2;
    // Two entries of three bytes, red and then blue; the first row uses index 0 and the second
    // index 1.
    palette.palette = {255, 0, 0, 0, 0, 255};
    palette.rows = {{0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}};
    TessaTest::RawImage gray;
    gray.colourKind = 3;
    gray.bitsUsed = 8;
    gray.width = 5;
    gray.height = 2;
    gray.rows = {{200, 200, 200, 200, 200}, {7, 7, 7, 7, 7}};
    TessaTest::RawImage bitonal;
    bitonal.colourKind = 4;
    bitonal.bitsUsed = 1;
    bitonal.width = 9;
    bitonal.height = 2;
    // Nine pixels a row: all 8 bits of 0xFF and the top bit of 0x80. The other 7 bits are padding.
    bitonal.rows = {{0xFF, 0x80}, {0x00, 0x00}};
    Case cases[] = {
        {"rgb", rgb, makeColour(10, 20, 30), makeColour(0, 0, 0)},
        {"palette", palette, makeColour(255, 0, 0), makeColour(0, 0, 255)},
        {"gray", gray, makeColour(200, 200, 200), makeColour(7, 7, 7)},
        {"bitonal", bitonal, makeColour(0, 0, 0), makeColour(255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Converted out = ConvertFile(c.image.writeTo(imaging.dir().file(c.name)));
        ASSERT_EQ(out.hr, S_OK);
        ASSERT_NE(out.bitmap, nullptr);
        const shelltest::Picture p = shelltest::Read(*out.bitmap);
        EXPECT_EQ(p.format.width, std::int32_t(c.image.width));
        EXPECT_EQ(p.format.height, std::int32_t(c.image.height));
        // The bitmap takes the depth of the screen, whatever the depth of the file was.
        EXPECT_EQ(p.format.bitsPerPixel, zelplatform::screenBitsPerPixel());
        EXPECT_EQ(p.at(0, 0), c.top);
        EXPECT_EQ(p.at(p.format.width - 1, p.format.height - 1), c.bottom);
    }
}

TEST(CreateBitmapFromFile, RefusesWhatItCannotOrMayNotDecode) {
    shelltest::ImagingFixture imaging;
    TessaTest::writeFile(imaging.dir().file("text"), "not a picture at all");
    const std::string big = shelltest::SolidRgb(64, 64, 1, 2, 3).writeTo(imaging.dir().file("big"));

    // Any address other than null will do, as it is never used as a bitmap. It lets the check
    // below prove that a refusal clears the handle.
    HBITMAP handle = reinterpret_cast<HBITMAP>(&imaging);
    EXPECT_EQ(CreateBitmapFromFile(&handle, nullptr, nullptr), E_FAIL);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(CreateBitmapFromFile(&handle, u"", nullptr), E_FAIL);
    EXPECT_EQ(ConvertFile(imaging.dir().file("text")).hr, E_FAIL);
    EXPECT_EQ(ConvertFile(imaging.dir().file("missing")).hr, E_FAIL);

    // 64 x 64 x 4 bytes, twice, passes a 16 KiB bound.
    const ThumbnailLimits saved = GetThumbnailLimits();
    ThumbnailLimits tight = saved;
    // One decoded copy is 64 x 64 x 4 = 16384 bytes, exactly the bound, so the refusal depends on
    // the second copy being counted as well.
    tight.maxDecodedBytes = 16 * 1024;
    SetThumbnailLimits(tight);
    const Converted refused = ConvertFile(big);
    // Put back before the results are checked, since the limits outlive this test and the last
    // conversion needs the saved ones to succeed.
    SetThumbnailLimits(saved);
    EXPECT_EQ(refused.hr, E_FAIL);
    EXPECT_EQ(refused.bitmap, nullptr);
    EXPECT_EQ(ConvertFile(big).hr, S_OK);
}

ZELThumbnail::ThumbnailRequest Request(const std::string& path, int w, int h) {
    ZELThumbnail::ThumbnailRequest request;
    request.path = path;
    request.source = ZELThumbnail::ThumbnailSource::kPicture;
    request.boxWidth = w;
    request.boxHeight = h;
    request.layout = ZELThumbnail::ThumbnailLayout::kComponent;
    return request;
}

// Yields no value when the picture is refused, which the truncated files below rely on.
std::optional<ZELThumbnail::Picture> Road(const std::string& path, int w, int h) {
    return ZELThumbnail::ReadThumbnail(Request(path, w, h), std::string());
}

// Pictures of every model and odd sizes, shrunk by nearest pixel while
// their rows stream, against the whole picture decoded into the
// component's bitmap and then fitted.
TEST(ThumbnailRoad, NearestPixelFitsAsAWholeDecodeFittedAfterwards) {
    shelltest::ImagingFixture imaging;
    // A fixed start makes the noise the same on every run. The lambda advances it by reference, so
    // changing the order or size of the calls changes all later pictures.
    std::uint32_t seed = 12345;
    auto noise = [&seed](std::size_t n) {
        std::vector<std::uint8_t> bytes(n);
        for (auto& b : bytes) {
            seed = seed * 1103515245u + 12345u;
            // Takes bits 16 to 23, because the low bits of a generator of this kind repeat after
            // short periods.
            b = std::uint8_t(seed >> 16);
        }
        return bytes;
    };
    auto picture = [&](std::uint8_t kind, std::uint8_t bits, std::size_t rowBytes) {
        TessaTest::RawImage image;
        image.colourKind = kind;
        image.bitsUsed = bits;
        // 37 pixels fit neither a whole number of bytes at one bit (5 bytes, 3 bits unused) nor a
        // multiple of four at 8 bits, so padding that leaks into the result would show.
        image.width = 37;
        image.height = 23;
        for (std::uint32_t y = 0; y < image.height; ++y)
            image.rows.push_back(noise(rowBytes));
        // Every fourth byte becomes 255, which leaves the noise in the colour channels only.
        if (kind == 1)
            for (auto& row : image.rows)
                for (std::size_t x = 3; x < row.size(); x += 4)
                    row[x] = 255;
        if (kind == 2) {
            // A full table of 256 colours, so that any noise byte is a valid index.
            image.palette = noise(3 * 256);
        }
        return image;
    };
    const struct {
        const char* name;
        TessaTest::RawImage image;
    } pictures[] = {
        {"rgb", picture(1, 32, 37 * 4)},
        {"palette", picture(2, 8, 37)},
        {"gray", picture(3, 8, 37)},
        {"bitonal", picture(4, 1, 5)},
    };
    // Shrinking in one or both directions, one pixel less each way (36 x 22), a single pixel, the
    // exact size, and a box larger than the picture.
    const std::pair<int, int> boxes[] = {{10, 10}, {5, 20}, {36, 22}, {1, 1}, {16, 9}, {37, 23}, {80, 40}};
    for (const auto& p : pictures) {
        const std::string path = p.image.writeTo(imaging.dir().file(p.name));
        const Converted whole = ConvertFile(path);
        ASSERT_EQ(whole.hr, S_OK) << p.name;
        for (const auto& [w, h] : boxes) {
            SCOPED_TRACE(std::string(p.name) + " into " + std::to_string(w) + "x" + std::to_string(h));
            const std::optional<ZELThumbnail::Picture> streamed = Road(path, w, h);
            ASSERT_TRUE(streamed.has_value());
            const zelplatform::BitmapPtr got = BitmapFromPicture(*streamed);
            // The reference takes the long way: the full bitmap is turned back into a picture and
            // fitted with the same request. Both results then go through BitmapFromPicture, so
            // their pixels can be compared exactly.
            const zelplatform::BitmapPtr want = BitmapFromPicture(
                ZELThumbnail::LayOutPicture(PictureFromBitmap(*whole.bitmap), Request(path, w, h)));
            ASSERT_NE(got, nullptr);
            ASSERT_NE(want, nullptr);
            const shelltest::Picture gotPixels = shelltest::Read(*got), wantPixels = shelltest::Read(*want);
            EXPECT_EQ(gotPixels.format.width, wantPixels.format.width);
            EXPECT_EQ(gotPixels.format.height, wantPixels.format.height);
            EXPECT_EQ(gotPixels.pixels, wantPixels.pixels);
        }

        // Without its last row the picture is refused here as in full.
        std::filesystem::resize_file(path, std::filesystem::file_size(path) - 1);
        EXPECT_FALSE(Road(path, 10, 10).has_value()) << p.name;
    }
}

}  // namespace
}  // namespace ZELShell
