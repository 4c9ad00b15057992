// Identification and reading of bitmap files built in code.

#include <gtest/gtest.h>

#include <memory>

#include "../../support/memory_rows.h"
#include "../../support/test_session.h"
#include "tessa/descriptor/file_read_descriptor.h"
#include "bmp_builder.h"
#include "tessa/codec/property.h"
#include "tessa/codec/property_values.h"
#include "tessa/codecs/bmp/bmp_format_codec.h"
#include "tessa/model/data_model.h"

using namespace CodecTest;
using Tessa::FileSpecifier;

namespace {

// What a frame reports about itself and the rows it delivers. It stays at zeros with no rows when
// the frame could not be opened.
struct Decoded {
  int32_t colourKind = 0, dataType = 0, bits = 0, width = 0, height = 0;
  std::vector<uint8_t> palette;
  std::vector<Bytes> rows;
};

// Saves a built file, then identifies or decodes it with the codec. Files share one default name,
// so a test that needs two at once has to name the second.
class BmpRead : public ::testing::Test {
 protected:
  std::string save(const BmpFile& f, const std::string& name = "a.bmp") {
    const std::string path = dir_.file(name);
    writeBytes(path, f.bytes());
    return path;
  }
  Tessa::IdentifyResult identify(const BmpFile& f) {
    return codec_.identify(FileSpecifier::forPath(save(f)), nullptr);
  }
  // The reader is kept in file_ so that it outlives this call while the test uses the frame. The
  // next call replaces it, so finish with one frame before asking for another.
  std::unique_ptr<Tessa::ReadImageFileFrameInterface> frame(const std::string& path) {
    file_.reset(codec_.openForRead(FileSpecifier::forPath(path)));
    return std::unique_ptr<Tessa::ReadImageFileFrameInterface>(file_->openFrame(0));
  }
  Decoded decode(const BmpFile& f) {
    Decoded d;
    auto fr = frame(save(f));
    if (!fr) return d;
    d.colourKind = fr->colourKind();
    d.dataType = fr->dataType();
    d.bits = fr->bitsPerPixel();
    // Height comes first in this call.
    fr->getDimensions(d.height, d.width);
    // Three bytes an entry; the buffer must have its full size before getPalette fills it.
    d.palette.resize(3 * size_t(fr->paletteCount()));
    fr->getPalette(fr->paletteCount(), d.palette.data());
    // Asking for an RgbModel does not turn palette rows into colours: the tests below expect
    // indexes for palette files, grey levels for gray ones and packed bits for bitonal ones.
    std::unique_ptr<Tessa::RowIteratorInterface> it(fr->createRowIterator(Tessa::RgbModel()));
    d.rows = readRows(*it);
    return d;
  }

  TessaTest::TempDir dir_;
  BmpFormatCodec codec_;
  std::unique_ptr<Tessa::ReadImageFileInterface> file_;
};

// Spells out 0xRRGGBB values as the four bytes a pixel is delivered in: 0x030201 becomes 3, 2, 1,
// 255.
Bytes rgba(std::initializer_list<uint32_t> rgbs) {
  Bytes out;
  for (uint32_t c : rgbs) out.insert(out.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255});
  return out;
}

// A 24-bit file in which row r, counted from the top, is filled with the byte r. The absolute
// height gives top-down files their rows too.
BmpFile rgb24(int32_t width, int32_t height) {
  BmpFile f;
  f.width = width;
  f.height = height;
  for (int32_t r = 0; r < std::abs(height); ++r) f.rows.push_back(Bytes(size_t(3 * width), uint8_t(r)));
  return f;
}

TEST_F(BmpRead, IdentifiesVariantsAndRefusesHostileHeaders) {
  struct Case {
    const char* what;
    BmpFile file;
    Tessa::IdentifyResult expected;
  };
  // Takes the file by value, so each case changes its own copy and base stays as it was.
  auto with = [](BmpFile f, auto change) {
    change(f);
    return f;
  };
  const BmpFile base = rgb24(3, 2);
  // Most cases spoil one field of a good 3 by 2 file. Its stride is 12 bytes, so cutting 10 of the
  // 24 pixel bytes makes it truncated. The cases of width 2^31 - 1 drop their rows because bytes()
  // would pad each to the stride, 268435456 bytes even at 1 bit. At 1 bit such a width is still
  // accepted and the file merely counts as too short; at 24 bits the width itself is refused.
  const Case cases[] = {
      {"24-bit", base, Tessa::kReadable},
      {"top-down", rgb24(3, -2), Tessa::kReadable},
      {"core header", with(base, [](BmpFile& f) { f.headerSize = 12; }), Tessa::kReadable},
      {"run-length", with(base, [](BmpFile& f) { f.bits = 8; f.compression = 1; }), Tessa::kUnsupportedVariant},
      {"16-bit bit fields", with(base, [](BmpFile& f) { f.bits = 16; f.compression = 3; f.masks = {0xF800, 0x7E0, 0x1F}; }), Tessa::kReadable},
      {"32-bit bit fields", with(base, [](BmpFile& f) { f.bits = 32; f.compression = 3; f.masks = {0xFF0000, 0xFF00, 0xFF}; }), Tessa::kUnsupportedVariant},
      {"0 bits", with(base, [](BmpFile& f) { f.bits = 0; }), Tessa::kUnsupportedVariant},
      {"3 bits", with(base, [](BmpFile& f) { f.bits = 3; }), Tessa::kUnsupportedVariant},
      {"64 bits", with(base, [](BmpFile& f) { f.bits = 64; }), Tessa::kUnsupportedVariant},
      {"width 0", with(base, [](BmpFile& f) { f.width = 0; }), Tessa::kUnsupportedVariant},
      {"width -1", with(base, [](BmpFile& f) { f.width = -1; }), Tessa::kUnsupportedVariant},
      {"height 0", with(base, [](BmpFile& f) { f.height = 0; f.rows.clear(); }), Tessa::kUnsupportedVariant},
      {"height -2^31", with(base, [](BmpFile& f) { f.height = INT32_MIN; f.rows.clear(); }), Tessa::kUnsupportedVariant},
      {"header size 8", with(base, [](BmpFile& f) { f.headerSize = 8; }), Tessa::kUnsupportedVariant},
      {"cut by 10 bytes", with(base, [](BmpFile& f) { f.cut = 10; }), Tessa::kTruncated},
      {"width 2^31 - 1", with(base, [](BmpFile& f) { f.width = INT32_MAX; f.bits = 1; f.rows.clear(); }), Tessa::kTruncated},
      {"RGB rows past the row bound", with(base, [](BmpFile& f) { f.width = INT32_MAX; f.rows.clear(); }), Tessa::kUnsupportedVariant},
  };
  for (const Case& c : cases) EXPECT_EQ(identify(c.file), c.expected) << c.what;

  // With the second signature byte changed the file is not a bitmap at all, which is a different
  // answer from a bitmap of an unsupported kind.
  Bytes notBmp = base.bytes();
  notBmp[1] = 'A';
  writeBytes(dir_.file("x.bmp"), notBmp);
  EXPECT_EQ(codec_.identify(FileSpecifier::forPath(dir_.file("x.bmp")), nullptr), Tessa::kNotRecognized);
  // A good file, but named by a specifier whose second argument is 1: the codec does not recognise
  // it.
  FileSpecifier otherKind(Tessa::StringBuffer::fromText(save(base)), 1);
  EXPECT_EQ(codec_.identify(otherKind, nullptr), Tessa::kNotRecognized);

  std::string reason;
  codec_.identify(FileSpecifier::forPath(save(with(base, [](BmpFile& f) { f.bits = 8; f.compression = 1; }))), reason);
  EXPECT_EQ(reason, "compression 1, run-length, 8 bits");
}

TEST_F(BmpRead, UnusableHeadersGiveNoFrame) {
  BmpFile f = rgb24(3, 2);
  f.bits = 3;
  EXPECT_EQ(frame(save(f)), nullptr);
  // Opening a missing file still gives a reader object, one with no frames, so callers learn of
  // the failure from the count or from a null frame.
  file_.reset(codec_.openForRead(FileSpecifier::forPath(dir_.file("missing.bmp"))));
  EXPECT_EQ(file_->numFrames(), 0);
  EXPECT_EQ(file_->openFrame(0), nullptr);
}

TEST_F(BmpRead, DecodesEveryBitCountTopRowFirst) {
  struct Case {
    const char* what;
    BmpFile file;
    int32_t colourKind;
    std::vector<Bytes> rows;
  };
  BmpFile one;  // 1 bit, white then black: set bits are black
  one.bits = 1;
  one.width = 10;
  one.height = 2;
  one.table = {0xFFFFFF, 0x000000};
  // Ten pixels take two bytes, and only the top two bits of the second byte belong to the image.
  one.rows = {{0xA5, 0xC0}, {0x01, 0x40}};
  BmpFile two;
  two.bits = 2;
  two.width = 5;
  two.height = 1;
  two.table = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  // Packs to 0x1B, 0x40: 00 01 10 11, then 01 and six unused bits.
  two.rows = {pack(2, {0, 1, 2, 3, 1})};
  BmpFile four;
  four.bits = 4;
  four.width = 3;
  four.height = 2;
  four.coloursUsed = 16;
  // Shades of red, so the table cannot be taken for a gray ramp and the file stays a palette one.
  for (uint32_t i = 0; i < 16; ++i) four.table.push_back(i << 16);
  four.rows = {pack(4, {1, 15, 7}), pack(4, {0, 2, 3})};
  // Keeps the size of 3 by 2. The count of colours goes back to 0 below, and the full 256 entries
  // are still read.
  BmpFile eight = four;
  eight.bits = 8;
  eight.rows = {{9, 200, 3}, {0, 1, 255}};
  eight.table.clear();
  eight.coloursUsed = 0;
  for (uint32_t i = 0; i < 256; ++i) eight.table.push_back(i << 8);
  BmpFile s555;
  s555.bits = 16;
  s555.width = 2;
  // The words are stored low byte first: 0x7FFF and 0x4210. A level of 16 out of 31 becomes 16 *
  // 255 / 31 = 131.6, delivered as 132 or 0x84.
  s555.rows = {{0xFF, 0x7F, 0x10, 0x42}};  // white; (16, 16, 16) of 31
  // With a 40-byte header the builder puts the masks after the header and moves the pixel data 12
  // bytes on.
  BmpFile s565 = s555;
  s565.compression = 3;
  s565.masks = {0xF800, 0x07E0, 0x001F};
  s565.rows = {{0x00, 0xF8, 0xE0, 0x07}};  // red; green
  BmpFile v3 = s565;  // 56-byte header holds its masks
  v3.headerSize = 56;
  // A channel without a mask reads as 0, so the red pixel turns black while the green one is
  // unchanged.
  BmpFile zeroMask = s565;
  zeroMask.masks = {0, 0x07E0, 0x001F};
  BmpFile s24;
  s24.width = 2;
  s24.height = 2;
  // Stored blue first, so the bytes 1, 2, 3 are the colour 0x030201. The builder pads each row
  // from 6 to 8 bytes.
  s24.rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
  // The builder reverses rows for positive heights only, so both orders must decode to the same
  // rows.
  BmpFile topDown = s24;
  topDown.height = -2;
  BmpFile s32 = s24;
  s32.bits = 32;
  // The fourth byte, 99, must not reach the result: alpha is delivered as 255.
  s32.rows = {{1, 2, 3, 99, 4, 5, 6, 99}, {7, 8, 9, 99, 10, 11, 12, 99}};
  // The 12-byte header has 16-bit sizes and three-byte table entries, yet the same pixels must
  // come out as for the 4-bit file.
  BmpFile core = four;
  core.headerSize = 12;
  const Case cases[] = {
      {"1 bit", one, Tessa::kColourBitonal, {{0xA5, 0xC0}, {0x01, 0x40}}},
      {"2 bits", two, Tessa::kColourPalette, {{0, 1, 2, 3, 1}}},
      {"4 bits", four, Tessa::kColourPalette, {{1, 15, 7}, {0, 2, 3}}},
      {"8 bits", eight, Tessa::kColourPalette, {{9, 200, 3}, {0, 1, 255}}},
      {"16 bits 5-5-5", s555, Tessa::kColourRgb, {rgba({0xFFFFFF, 0x848484})}},
      {"16 bits 5-6-5", s565, Tessa::kColourRgb, {rgba({0xFF0000, 0x00FF00})}},
      {"16 bits, masks in the header", v3, Tessa::kColourRgb, {rgba({0xFF0000, 0x00FF00})}},
      {"16 bits, zero mask", zeroMask, Tessa::kColourRgb, {rgba({0x000000, 0x00FF00})}},
      {"24 bits", s24, Tessa::kColourRgb, {rgba({0x030201, 0x060504}), rgba({0x090807, 0x0C0B0A})}},
      {"24 bits top-down", topDown, Tessa::kColourRgb, {rgba({0x030201, 0x060504}), rgba({0x090807, 0x0C0B0A})}},
      {"32 bits", s32, Tessa::kColourRgb, {rgba({0x030201, 0x060504}), rgba({0x090807, 0x0C0B0A})}},
      {"core header", core, Tessa::kColourPalette, {{1, 15, 7}, {0, 2, 3}}},
  };
  for (const Case& c : cases) {
    Decoded d = decode(c.file);
    EXPECT_EQ(d.colourKind, c.colourKind) << c.what;
    EXPECT_EQ(d.rows, c.rows) << c.what;
  }
  // The bit count is that of the file, not of the delivered rows, which hold four bytes a pixel
  // here and one byte an index for the 4-bit file.
  EXPECT_EQ(decode(s24).bits, 24);
  EXPECT_EQ(decode(four).bits, 4);
}

TEST_F(BmpRead, ChoosesGrayOnlyForTheFullRamp) {
  BmpFile f;
  f.width = 2;
  f.bits = 4;
  f.rows = {pack(4, {1, 15})};
  // Sixteen levels reach from 0 to 255 in steps of 17, and the rows then hold levels instead of
  // indexes: 1 and 15 arrive as 17 and 255.
  for (uint32_t i = 0; i < 16; ++i) f.table.push_back(i * 17 * 0x010101);
  Decoded ramp = decode(f);
  EXPECT_EQ(ramp.colourKind, Tessa::kColourGray);
  EXPECT_EQ(ramp.rows, std::vector<Bytes>{Bytes({17, 255})});
  // Entries (i, i, i) of a 4-bit table are near black, not a ramp.
  for (uint32_t i = 0; i < 16; ++i) f.table[i] = i * 0x010101;
  Decoded dark = decode(f);
  EXPECT_EQ(dark.colourKind, Tessa::kColourPalette);
  EXPECT_EQ(dark.rows, std::vector<Bytes>{Bytes({1, 15})});
  f.bits = 8;
  f.rows = {{1, 200}};
  f.table.clear();
  for (uint32_t i = 0; i < 256; ++i) f.table.push_back(i * 0x010101);
  EXPECT_EQ(decode(f).colourKind, Tessa::kColourGray);
  // One channel of one entry off by one is enough to lose the ramp.
  f.table[7] = 0x070708;
  EXPECT_EQ(decode(f).colourKind, Tessa::kColourPalette);
}

// When the first table entry is the darker one the bits are inverted, so a set bit means dark
// however the file orders its two colours.
TEST_F(BmpRead, DarkerEntryIsTheSetBit) {
  struct Case {
    std::vector<uint32_t> table;
    uint8_t delivered;
  };
  const Case cases[] = {
      {{0xFFFFFF, 0x000000}, 0xA0},  // as stored
      {{0x000000, 0xFFFFFF}, 0x5F},  // inverted
      {{0xFAFAFA, 0x000000}, 0xA0},  // near white, then black: as stored
      {{0x202020, 0xE0E0E0}, 0x5F},
  };
  for (const Case& c : cases) {
    BmpFile f;
    f.bits = 1;
    f.width = 3;  // padding bits stay zero after inverting
    f.table = c.table;
    f.rows = {{0xA0}};
    // Only three bits are pixels. Inverting 0xA0 gives 0x5F, and the mask leaves 0x40, which also
    // proves that the padding bits were cleared.
    EXPECT_EQ(decode(f).rows[0][0], c.delivered & 0xE0);
  }
}

TEST_F(BmpRead, ColoursUsedIsBoundedAndMissingEntriesAreBlack) {
  BmpFile f;
  f.bits = 8;
  f.width = 1;
  f.rows = {{0}};
  // A count far beyond what 8 bits can index is cut to 256 entries, so the palette below is 768
  // bytes long.
  f.coloursUsed = 0x80000000u;
  f.table = {0x102030, 0x405060};
  Decoded d = decode(f);
  ASSERT_EQ(d.palette.size(), 3u * 256);
  EXPECT_EQ(Bytes(d.palette.begin(), d.palette.begin() + 6), Bytes({0x10, 0x20, 0x30, 0x40, 0x50, 0x60}));
  // The rest of the "table" is the pixel byte, then nothing: black.
  EXPECT_EQ(Bytes(d.palette.end() - 3, d.palette.end()), Bytes({0, 0, 0}));
}

TEST_F(BmpRead, SubRegionStartsAtItsFirstColumn) {
  BmpFile one;
  one.bits = 1;
  one.width = 20;
  one.height = 2;
  one.table = {0xFFFFFF, 0x000000};
  one.rows = {{0x0F, 0xF0, 0xA0}, {0x81, 0x80, 0x00}};
  BmpFile four;
  four.bits = 4;
  four.width = 5;
  four.height = 1;
  for (uint32_t i = 0; i < 16; ++i) four.table.push_back(i << 16);
  four.rows = {pack(4, {1, 2, 3, 4, 5})};
  struct Case {
    BmpFile file;
    int32_t firstRow, firstColumn, lastRow, lastColumn;
    std::vector<Bytes> rows;
  };
  // Bits are shifted so that the first wanted column lands in the top bit. Columns 3 to 13 of
  // 0x0F, 0xF0 are 0111 1111 100, delivered as 0x7F, 0x80. The clamped case comes down to row 0,
  // columns 3 and 4.
  const Case cases[] = {
      {one, 0, 3, 1, 13, {{0x7F, 0x80}, {0x0C, 0x00}}},
      {one, 1, 7, 1, 9, {{0xC0}}},
      {four, 0, 1, 0, 4, {{2, 3, 4, 5}}},
      {four, -5, 3, 20, 20, {{4, 5}}},  // clamped
  };
  for (const Case& c : cases) {
    auto fr = frame(save(c.file));
    ASSERT_TRUE(fr->supportsAccess(Tessa::kAccessRowsFromAnyRow));
    std::unique_ptr<Tessa::RowIteratorInterface> it(fr->createRowIterator(Tessa::RgbModel()));
    // The region is a second view of the iterator that `it` owns, and it is set before the first
    // row is read.
    auto* region = dynamic_cast<Tessa::SubRegionRowIteratorInterface*>(it.get());
    ASSERT_NE(region, nullptr);
    region->setFirst(c.firstRow, c.firstColumn);
    region->setLast(c.lastRow, c.lastColumn);
    EXPECT_EQ(readRows(*it), c.rows);
  }
}

TEST_F(BmpRead, ShortFilesReadWithBlackRows) {
  BmpFile f = rgb24(2, 3);
  f.rows = {{1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2}, {3, 3, 3, 3, 3, 3}};
  // A row takes 8 bytes with padding. Five bytes of the middle row remain: its first pixel whole,
  // then blue and green of the second, whose missing red reads as 0. That is the 0x000202 expected
  // below.
  f.cut = 8 + 3;  // the top row and 3 bytes of the middle one (rows are stored bottom-up)
  EXPECT_EQ(identify(f), Tessa::kTruncated);
  Decoded d = decode(f);
  ASSERT_EQ(d.rows.size(), 3u);
  EXPECT_EQ(d.rows[0], rgba({0, 0}));
  EXPECT_EQ(d.rows[1], rgba({0x020202, 0x000202}));
  EXPECT_EQ(d.rows[2], rgba({0x030303, 0x030303}));
  // Pixel data that starts past the end of the file reads black.
  BmpFile far = rgb24(2, 1);
  far.headerSize = 100000;
  // Leaves 54 bytes, the file header and the first 40 of the info header, while the pixel offset
  // still says 100014.
  far.cut = 100000 - 40 + 8;
  EXPECT_EQ(identify(far), Tessa::kTruncated);
  EXPECT_EQ(decode(far).rows, std::vector<Bytes>{rgba({0, 0})});
}

TEST_F(BmpRead, ReportsDensityOnlyWhenBothResolutionsArePositive) {
  struct Case {
    int32_t x, y;
    bool present;
  };
  const Case cases[] = {{2835, 2835, true}, {0, 0, false}, {2835, 0, false}, {-1, 2835, false}};
  for (const Case& c : cases) {
    BmpFile f = rgb24(1, 1);
    f.xPixelsPerMetre = c.x;
    f.yPixelsPerMetre = c.y;
    auto fr = frame(save(f));
    std::unique_ptr<Tessa::FormatCodecPropertyInterface> p(fr->property(Tessa::kPropertyDensity));
    std::unique_ptr<Tessa::FormatCodecPropertySetIterator> all(fr->properties());
    // Without a density the set is still returned, just empty.
    EXPECT_EQ(all->count(), c.present ? 1 : 0);
    ASSERT_EQ(p != nullptr, c.present);
    if (!p) continue;
    auto* d = dynamic_cast<Tessa::FormatCodecDensity*>(p.get());
    ASSERT_NE(d, nullptr);
    // The file stores pixels per metre; the property holds a hundredth of that, so 2835 becomes
    // 28.35 per centimetre.
    EXPECT_DOUBLE_EQ(d->xResolution(), 28.35);
    EXPECT_EQ(d->unit(), 1);
    std::unique_ptr<Tessa::FormatCodecPropertyInterface> byName(fr->property(p->name()));
    EXPECT_NE(byName, nullptr);
  }
}

}  // namespace

namespace {

TEST(BmpDescriptor, OpensATruncatedPaletteFileThroughTheSession) {
  TessaTest::TestSession session;
  BmpFormatCodec codec;
  ASSERT_TRUE(session->registerFormatCodec(&codec));
  BmpFile f;
  f.bits = 8;
  f.width = 3;
  f.height = 2;
  // Two entries where 8 bits could index 256: a short table does not stop the file from opening.
  f.table = {0xFF0000, 0x00FF00};
  f.rows = {{0, 1, 0}, {1, 1, 1}};
  f.cut = 4;  // the top row
  const std::string path = session.dir().file("p.bmp");
  writeBytes(path, f.bytes());
  // The answer is kTruncated, yet the descriptor below still opens the file and delivers both
  // rows.
  EXPECT_EQ(Tessa::FileReadDescriptor::identifyFormat(FileSpecifier::forPath(path), nullptr), Tessa::kTruncated);
  Tessa::FileReadDescriptor d(FileSpecifier::forPath(path));
  EXPECT_EQ(d.dataModel().colourKind(), Tessa::kColourPalette);
  std::unique_ptr<Tessa::RowProviderInterface> rows(d.createRowProvider());
  auto pulled = TessaTest::pullRows(*rows);
  ASSERT_EQ(pulled.size(), 2u);
  // The missing row reads as index 0, which is red in this table: gaps are filled with zero bytes,
  // not with a colour.
  EXPECT_EQ(TessaTest::head(pulled[0], 3), Bytes({0, 0, 0}));
  EXPECT_EQ(TessaTest::head(pulled[1], 3), Bytes({1, 1, 1}));
}

}  // namespace
