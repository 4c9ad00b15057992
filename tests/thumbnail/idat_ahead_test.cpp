/*
 * Checks IdatAhead, a stream placed between a PNG source and the decoder which inflates the image
 * data ahead and passes it on uncompressed. The decoder must get the same picture through it as
 * from the source itself, and damage must reach the reader as a failed read (-1). Input that it
 * does not inflate has to come out byte for byte. PNG files are made from a pattern, then changed
 * at chunk offsets, with the CRC repaired where the damage should lie elsewhere. Decoding needs
 * the imaging session that the fixture opens and closes around each test.
 */
#include "../../thumbnail/src/decode_picture.h"
#include "../../thumbnail/src/idat_ahead.h"
#include "zelthumbnail/picture_file.h"

#include "tessa/codecs/png/png_format_codec.h"
#include "tessa/session/session.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace ZELThumbnail {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Bytes in memory as a stream; it fails (-1) once `failAt` bytes were read.
class MemoryStream : public Tessa::DataStreamInterface {
public:
    // The default SIZE_MAX lies beyond the end of the bytes, so such a stream ends normally and
    // does not fail.
    explicit MemoryStream(Bytes bytes, std::size_t failAt = SIZE_MAX) : bytes_(std::move(bytes)), failAt_(failAt) {}
    void read(std::int32_t count, void* buffer, std::int32_t& bytesRead) override {
        if (at_ >= failAt_) {
            bytesRead = -1;
            return;
        }
        // Stops short at failAt_, so the bytes before it are still delivered and the next call
        // reports -1. Neither subtraction can wrap: at_ does not pass the size, and the check
        // above keeps it below failAt_.
        const std::size_t n = std::min({std::size_t(count), bytes_.size() - at_, failAt_ - at_});
        // An empty vector may have a null data(), which memcpy must not be given even for a length
        // of 0.
        if (n > 0)
            std::memcpy(buffer, bytes_.data() + at_, n);
        at_ += n;
        // At the end n is 0, which a reader takes as a normal end, unlike the -1 of a failure.
        bytesRead = std::int32_t(n);
    }
    bool write(std::int32_t, const void*) override { return false; }
    bool setMode(std::int32_t mode) override { return mode == kReading; }
    bool rewind() override {
        at_ = 0;
        return true;
    }
    void close() override {}

private:
    Bytes bytes_;
    std::size_t at_ = 0;
    std::size_t failAt_;
};

// An imaging session with the PNG codec, its page file in a private folder.
class IdatAheadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random seed and the test's name keep the page files of different tests apart.
        folder_ = std::filesystem::temp_directory_path() /
                  ("zel-idat-ahead-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        session_ = Tessa::TESSASession::initialize(Tessa::FileSpecifier::forPath((folder_ / "IMG0001.tmp").string()), 0);
        ASSERT_NE(session_, nullptr);
        // The session is given the address of a fixture member. TearDown terminates the session
        // before the members are destroyed, so the codec outlives its use.
        session_->registerFormatCodec(&codec_);
    }
    void TearDown() override {
        // The session goes first, since its page file lies in the folder removed next.
        Tessa::TESSASession::terminate();
        std::filesystem::remove_all(folder_);
    }

    // The stream decoded at its own size, as the road decodes a thumbnail.
    std::optional<Picture> decode(Tessa::DataStreamInterface& stream, const Picture& like) {
        // With a box of the picture's own size the fit is 1:1 and there are no margins, so the
        // pixels can be compared without any scaling in between.
        ThumbnailRequest request;
        request.boxWidth = like.width;
        request.boxHeight = like.height;
        return DecodePictureStream(stream, codec_, request);
    }

    std::filesystem::path folder_;
    Tessa::TESSASession* session_ = nullptr;
    Tessa::PngFormatCodec codec_;
};

Picture Pattern(std::int32_t width, std::int32_t height) {
    Picture picture = WhitePicture(width, height);
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            // The values change from pixel to pixel, so a shifted or lost row shows up. Red and
            // green wrap at 256 (x = 40, y = 0 gives red 280 - 256 = 24), and blue is a
            // chequerboard of 16-pixel squares.
            std::uint8_t* p = picture.row(y) + 3 * std::size_t(x);
            p[0] = std::uint8_t(x * 7 + y);
            p[1] = std::uint8_t((x ^ y) * 13);
            p[2] = (x / 16 + y / 16) % 2 ? 0 : 255;
        }
    return picture;
}

Bytes PngOf(const Picture& picture) {
    Bytes file;
    std::string error;
    EXPECT_TRUE(EncodePicture(picture, PictureFormat::kPng, file, error)) << error;
    return file;
}

std::uint32_t Be32(const std::uint8_t* p) {
    // PNG numbers are big-endian. Each byte is widened before the shift, because shifting a
    // promoted int by 24 could run into its sign bit.
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The offset of the first chunk of `type`.
std::size_t ChunkAt(const Bytes& png, const char* type) {
    // Chunks start after the 8-byte signature and take 12 bytes besides their data: length, type
    // and CRC. IHDR holds 13 bytes, so from 8 the walk goes on to 8 + 12 + 13 = 33.
    for (std::size_t at = 8; at + 12 <= png.size(); at += 12 + Be32(&png[at]))
        if (std::memcmp(&png[at + 4], type, 4) == 0)
            return at;
    ADD_FAILURE() << "no " << type << " chunk";
    // The failure is already recorded; 8 is the place of the first chunk, so callers still get an
    // offset to work with.
    return 8;
}

void FixCrc(Bytes& png, std::size_t chunk) {
    const std::uint32_t length = Be32(&png[chunk]);
    // A PNG CRC covers the type and the data but not the length field, hence the start at chunk +
    // 4 and the 4 extra bytes. It is stored big-endian right after the data.
    const std::uint32_t crc = std::uint32_t(crc32(0, &png[chunk + 4], length + 4));
    for (int i = 0; i < 4; ++i)
        png[chunk + 8 + length + std::size_t(i)] = std::uint8_t(crc >> (24 - 8 * i));
}

Bytes ReadAll(Tessa::DataStreamInterface& stream, bool& failed) {
    Bytes got;
    std::uint8_t piece[5000];
    failed = false;
    for (;;) {
        std::int32_t n = 0;
        stream.read(sizeof piece, piece, n);
        // Tells a broken stream from a finished one; the bytes that came before the break are
        // returned in both cases.
        failed = n < 0;
        if (n <= 0)
            return got;
        got.insert(got.end(), piece, piece + n);
    }
}

bool SamePicture(const std::optional<Picture>& a, const std::optional<Picture>& b) {
    // Two decodes that both failed do not count as the same picture.
    return a && b && a->width == b->width && a->height == b->height && a->rgb == b->rgb;
}

TEST_F(IdatAheadTest, DecodesToThePicturesOfTheOriginal) {
    // One row, rows within one stored block, and images over many blocks
    // and hand-overs, one of them wider than a stored block per row.
    const std::pair<std::int32_t, std::int32_t> sizes[] = {{1, 1}, {300, 7}, {700, 400}, {30000, 3}};
    // A row takes three bytes a pixel and one filter byte, and a stored deflate block holds at
    // most 65535 bytes. 300x7 makes 901 * 7 = 6307 bytes and fits in one, while a single row of
    // 30000 pixels makes 90001 and has to be split.
    for (const auto& size : sizes) {
        const Picture picture = Pattern(size.first, size.second);
        const Bytes png = PngOf(picture);
        MemoryStream original(png);
        MemoryStream source(png);
        IdatAhead ahead(source);
        const std::optional<Picture> direct = decode(original, picture);
        ASSERT_TRUE(direct) << size.first << "x" << size.second;
        EXPECT_TRUE(SamePicture(decode(ahead, picture), direct)) << size.first << "x" << size.second;
    }
}

TEST_F(IdatAheadTest, DamagedImageDataBreaksTheStreamAndTheDecode) {
    const Picture picture = Pattern(200, 150);
    const Bytes png = PngOf(picture);
    const std::size_t ihdr = ChunkAt(png, "IHDR");
    const std::size_t idat = ChunkAt(png, "IDAT");
    struct Case {
        const char* what;
        Bytes file;
        std::size_t failAt;
    };
    std::vector<Case> cases;
    Bytes flipped = png;
    // The 8 skips the chunk's length and type. The CRC is left as it was, so it no longer matches
    // the data.
    flipped[idat + 8 + 40] ^= 0x10;
    cases.push_back({"a byte of image data changed", flipped, SIZE_MAX});
    Bytes garbage = png;
    // Skips the 2-byte zlib header as well, so 0xFF lands on the first deflate block header. Its
    // low three bits then read as a final block of the reserved type 3, which inflate rejects.
    std::fill_n(&garbage[idat + 8 + 2], 30, std::uint8_t(0xFF));
    FixCrc(garbage, idat);
    cases.push_back({"image data that does not inflate, with a matching CRC", garbage, SIZE_MAX});
    Bytes taller = png;
    // The height is bytes 4 to 7 of the IHDR data, so byte 7 is its lowest: 150 becomes 151.
    taller[ihdr + 8 + 7] += 1;  // one row more than the data holds
    FixCrc(taller, ihdr);
    cases.push_back({"fewer rows than the header says", taller, SIZE_MAX});
    cases.push_back({"cut inside the image data", Bytes(png.begin(), png.begin() + std::ptrdiff_t(idat + 100)),
                     SIZE_MAX});
    cases.push_back({"a source that fails inside the image data", png, idat + 100});
    for (const Case& c : cases) {
        MemoryStream source(c.file, c.failAt);
        IdatAhead ahead(source);
        bool failed = false;
        ReadAll(ahead, failed);
        EXPECT_TRUE(failed) << c.what;
        // The first pass has used up its source, so the decode gets a fresh stream with the same
        // damage.
        MemoryStream again(c.file, c.failAt);
        IdatAhead decoded(again);
        EXPECT_FALSE(decode(decoded, picture)) << c.what;
    }
}

TEST_F(IdatAheadTest, PassesWhatItDoesNotInflateThroughUnchanged) {
    const Bytes png = PngOf(Pattern(64, 48));
    const std::size_t ihdr = ChunkAt(png, "IHDR");
    Bytes interlaced = png;
    // Byte 12 of the IHDR data is the interlace method; 1 means interlaced. The CRC is repaired so
    // that the header stays well formed.
    interlaced[ihdr + 8 + 12] = 1;
    FixCrc(interlaced, ihdr);
    Bytes unknownColour = png;
    // Byte 9 is the colour type, and PNG defines 0, 2, 3, 4 and 6 but not 5.
    unknownColour[ihdr + 8 + 9] = 5;
    FixCrc(unknownColour, ihdr);
    Bytes notPng(70000);
    for (std::size_t i = 0; i < notPng.size(); ++i)
        notPng[i] = std::uint8_t(i * 131 + 7);
    const Bytes cases[] = {interlaced, unknownColour, notPng, Bytes(png.begin(), png.begin() + 5), Bytes()};
    for (const Bytes& file : cases) {
        MemoryStream source(file);
        IdatAhead ahead(source);
        bool failed = true;
        EXPECT_EQ(ReadAll(ahead, failed), file);
        EXPECT_FALSE(failed);
    }
}

TEST_F(IdatAheadTest, OnlyPicturesWithMuchImageDataAreWorthAThread) {
    const Bytes small = PngOf(Pattern(256, 256));
    const Bytes large = PngOf(Pattern(1024, 700));
    Bytes interlaced = large;
    interlaced[ChunkAt(large, "IHDR") + 8 + 12] = 1;
    EXPECT_FALSE(WorthInflatingAhead(small.data(), small.size()));
    EXPECT_TRUE(WorthInflatingAhead(large.data(), large.size()));
    // One byte less than the required head is refused, even for a picture that is accepted when
    // whole.
    EXPECT_FALSE(WorthInflatingAhead(large.data(), kPngHeadBytes - 1));
    EXPECT_FALSE(WorthInflatingAhead(interlaced.data(), interlaced.size()));
}

TEST_F(IdatAheadTest, StartsOverOnRewindAndStopsWhenTheReaderLeavesEarly) {
    const Bytes png = PngOf(Pattern(900, 900));  // a few megabytes inflated
    MemoryStream source(png);
    bool failed = true;
    Bytes whole;
    {
        // The inner scope destroys the reader while `source`, declared outside, still exists. The
        // destructor has to end a thread that is still waiting, or the test would hang here.
        IdatAhead ahead(source);
        whole = ReadAll(ahead, failed);
        EXPECT_FALSE(failed);
        ASSERT_TRUE(ahead.rewind());
        EXPECT_EQ(ReadAll(ahead, failed), whole);
        ASSERT_TRUE(ahead.rewind());
        std::uint8_t head[10];
        std::int32_t n = 0;
        ahead.read(sizeof head, head, n);
        EXPECT_EQ(n, 10);
        // Leaves with the thread waiting on a full hand-over.
    }
    EXPECT_GT(whole.size(), png.size());  // the image data went over uncompressed
}

}  // namespace
}  // namespace ZELThumbnail
