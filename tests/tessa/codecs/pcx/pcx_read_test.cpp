// Identification and reading of PCX files built in code.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "../../support/test_session.h"
#include "pcx_builder.h"
#include "tessa/codec/property.h"
#include "tessa/codec/property_values.h"
#include "tessa/codecs/pcx/pcx_format_codec.h"
#include "tessa/model/data_model.h"

using namespace CodecTest;
using Tessa::FileSpecifier;

namespace {

// What decode() saw of one file. If the frame could not be opened, opened stays false and the rest
// keeps its defaults.
struct Decoded {
  bool opened = false;
  int32_t colourKind = 0, bits = 0, width = 0, height = 0;
  std::vector<uint8_t> palette;
  std::vector<Bytes> rows;
};

class PcxRead : public ::testing::Test {
 protected:
  // Numbers the files, so several saved in one test do not overwrite each other.
  std::string save(const PcxFile& f) {
    const std::string path = dir_.file("f" + std::to_string(n_++) + ".pcx");
    writeBytes(path, f.bytes());
    return path;
  }
  Tessa::IdentifyResult identify(const PcxFile& f) { return codec_.identify(FileSpecifier::forPath(save(f)), nullptr); }
  // Goes from file to frame to row iterator. The locals are destroyed in reverse order, so the
  // iterator goes before the frame and the frame before the file.
  Decoded decode(const PcxFile& f) {
    Decoded d;
    std::unique_ptr<Tessa::ReadImageFileInterface> file(codec_.openForRead(FileSpecifier::forPath(save(f))));
    std::unique_ptr<Tessa::ReadImageFileFrameInterface> frame(file->openFrame(0));
    if (!frame) return d;
    d.opened = true;
    d.colourKind = frame->colourKind();
    d.bits = frame->bitsPerPixel();
    // The height is the first argument, the width the second.
    frame->getDimensions(d.height, d.width);
    // Three bytes per entry, so 256 colours take 768 bytes.
    d.palette.resize(3 * size_t(frame->paletteCount()));
    frame->getPalette(frame->paletteCount(), d.palette.data());
    // The same model is requested for each layout, yet the rows arrive in the frame's own form:
    // the tests below expect palette indexes, packed bits or four-byte RGB pixels.
    std::unique_ptr<Tessa::RowIteratorInterface> it(frame->createRowIterator(Tessa::RgbModel()));
    d.rows = readRows(*it);
    return d;
  }

  TessaTest::TempDir dir_;
  PcxFormatCodec codec_;
  int n_ = 0;
};

PcxFile layout(uint8_t bits, uint8_t planes, int16_t width = 8, int16_t height = 1) {
  PcxFile f;
  f.bits = bits;
  f.planes = planes;
  // The header stores inclusive corners, so with xMin at 0 a width of 8 is stored as xMax = 7.
  f.xMax = int16_t(width - 1);
  f.yMax = int16_t(height - 1);
  return f;
}

// A ramp in which entry i has red, green and blue equal to i. The reader treats 8-bit files with
// this table as gray.
std::vector<uint8_t> grayTable() {
  std::vector<uint8_t> t;
  for (int i = 0; i < 256; ++i) t.insert(t.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
  return t;
}

TEST_F(PcxRead, IdentifiesLayoutsAndRefusesTheRest) {
  struct Case {
    const char* what;
    PcxFile file;
    Tessa::IdentifyResult expected;
  };
  // Takes the file by value, so each change applies to a copy and base stays valid for the next
  // case.
  auto with = [](PcxFile f, auto change) {
    change(f);
    return f;
  };
  const PcxFile base = layout(8, 1);
  // A wrong manufacturer, encoding or version means the file is not PCX to this codec; a known
  // header with an unusable layout or size is an unsupported variant. The xmax < xmin case sets
  // bytesPerLine itself, because the builder would compute 0 from a width of -1 and the line
  // length would then be wrong as well.
  const Case cases[] = {
      {"1 x 1", layout(1, 1), Tessa::kReadable},
      {"1 x 4", layout(1, 4), Tessa::kReadable},
      {"4 x 1", layout(4, 1), Tessa::kReadable},
      {"8 x 1", base, Tessa::kReadable},
      {"8 x 3", layout(8, 3), Tessa::kReadable},
      {"version 0", with(base, [](PcxFile& f) { f.version = 0; }), Tessa::kReadable},
      {"2 x 1", layout(2, 1), Tessa::kUnsupportedVariant},
      {"2 x 2", layout(2, 2), Tessa::kUnsupportedVariant},
      {"4 x 2", layout(4, 2), Tessa::kUnsupportedVariant},
      {"24 x 1", layout(24, 1), Tessa::kUnsupportedVariant},
      {"8 x 4", layout(8, 4), Tessa::kUnsupportedVariant},
      {"xmax < xmin", with(base, [](PcxFile& f) { f.xMin = 5; f.xMax = 3; f.bytesPerLine = 8; }), Tessa::kUnsupportedVariant},
      {"ymax < ymin", with(base, [](PcxFile& f) { f.yMin = 1; }), Tessa::kUnsupportedVariant},
      {"too few bytes per line", with(base, [](PcxFile& f) { f.bytesPerLine = 7; }), Tessa::kUnsupportedVariant},
      {"version 4", with(base, [](PcxFile& f) { f.version = 4; }), Tessa::kNotRecognized},
      {"version 6", with(base, [](PcxFile& f) { f.version = 6; }), Tessa::kNotRecognized},
      {"encoding 0", with(base, [](PcxFile& f) { f.encoding = 0; }), Tessa::kNotRecognized},
      {"manufacturer 9", with(base, [](PcxFile& f) { f.manufacturer = 9; }), Tessa::kNotRecognized},
  };
  for (const Case& c : cases) EXPECT_EQ(identify(c.file), c.expected) << c.what;

  Bytes shortFile = base.bytes();
  // One byte short of the 128-byte header. The files above have no scan lines at all, so the
  // complete header is enough for identification.
  shortFile.resize(127);
  writeBytes(dir_.file("short.pcx"), shortFile);
  EXPECT_EQ(codec_.identify(FileSpecifier::forPath(dir_.file("short.pcx")), nullptr), Tessa::kNotRecognized);
  std::string reason;
  codec_.identify(FileSpecifier::forPath(save(layout(2, 1))), reason);
  EXPECT_EQ(reason, "2 bits in 1 planes");
  std::unique_ptr<Tessa::ReadImageFileInterface> file(codec_.openForRead(FileSpecifier::forPath(save(layout(2, 1)))));
  // The file object is still created for an unsupported layout; the refusal comes as a null frame.
  EXPECT_EQ(file->openFrame(0), nullptr);
}

TEST_F(PcxRead, DecodesEveryLayout) {
  // Ten pixels need two bytes per line. The bits are delivered inverted: 0xA5 becomes 0x5A, while
  // 0xC0 becomes 0x3F and then 0, because the six padding bits are cleared.
  PcxFile mono = layout(1, 1, 10, 2);
  mono.coded = literal({0xA5, 0xC0, 0x0F, 0xFF});
  PcxFile planar = layout(1, 4, 3, 1);  // pixels 1, 15, 6
  planar.headerColours = {1, 2, 3};
  // One byte per plane, lowest bit of the pixel first. Plane 0 has the bits 1, 1, 0 for the pixels
  // 1, 15 and 6, which is 0xC0; planes 1 and 2 have 0, 1, 1, and plane 3 has 0, 1, 0.
  planar.coded = literal({0xC0, 0x60, 0x60, 0x40});
  PcxFile packed = layout(4, 1, 3, 1);
  // The high half of each byte is the left pixel, and the last half byte is padding.
  packed.coded = literal({0x1F, 0x60});
  PcxFile eight = layout(8, 1, 3, 2);
  eight.coded = literal({0, 200, 7, 255, 1, 2});
  eight.table = grayTable();
  eight.table[3 * 7] = 99;  // one entry off the ramp: a palette
  PcxFile rgb = layout(8, 3, 2, 1);
  // A scan line stores all reds, then greens, then blues: 1 2, 3 4, 5 6. The first pixel is
  // therefore 1, 3, 5, with 255 added as alpha.
  rgb.coded = literal({1, 2, 3, 4, 5, 6});
  PcxFile offset = layout(8, 1, 1, 1);  // xmin -5 .. xmax -3: 3 pixels
  offset.xMin = -5;
  offset.xMax = -3;
  offset.coded = literal({7, 8, 9});
  struct Case {
    const char* what;
    PcxFile file;
    int32_t colourKind, bits;
    std::vector<Bytes> rows;
  };
  const Case cases[] = {
      {"1 bit: set bits are white", mono, Tessa::kColourBitonal, 1, {{0x5A, 0x00}, {0xF0, 0x00}}},
      {"four planes of 1 bit", planar, Tessa::kColourPalette, 4, {{1, 15, 6}}},
      {"4 bits", packed, Tessa::kColourPalette, 4, {{1, 15, 6}}},
      {"8 bits", eight, Tessa::kColourPalette, 8, {{0, 200, 7}, {255, 1, 2}}},
      {"24 bits", rgb, Tessa::kColourRgb, 24, {{1, 3, 5, 255, 2, 4, 6, 255}}},
      {"negative xmin", offset, Tessa::kColourPalette, 8, {{7, 8, 9}}},
  };
  for (const Case& c : cases) {
    Decoded d = decode(c.file);
    ASSERT_TRUE(d.opened) << c.what;
    EXPECT_EQ(d.colourKind, c.colourKind) << c.what;
    EXPECT_EQ(d.bits, c.bits) << c.what;
    EXPECT_EQ(d.rows, c.rows) << c.what;
  }
  EXPECT_EQ(decode(offset).width, 3);
  // Red of entry 0, taken from the header's colours.
  EXPECT_EQ(decode(planar).palette[0], 1);
}

TEST_F(PcxRead, CarriesRunsAcrossScanLinesAndEndsAtTheFileEnd) {
  PcxFile f = layout(8, 1, 4, 3);
  // A run of 6 fills row 0's last two bytes and row 1's first four...
  f.coded = {1, 2, 0xC6, 9, 0xC0, 5, 3, 4};  // ...and a run of 0 gives nothing
  // The coded data stops after 3 and 4, so the last two pixels of row 2 are filled with zeros.
  Decoded d = decode(f);
  EXPECT_EQ(d.rows, (std::vector<Bytes>{{1, 2, 9, 9}, {9, 9, 9, 9}, {3, 4, 0, 0}}));
  // A file that ends inside a run, or in its count byte, reads zeros.
  f.coded = {0xC5, 7, 0xC9};
  // 0xC5 asks for five sevens: four fill row 0 and one starts row 1. 0xC9 announces nine bytes but
  // has no value after it, so it adds nothing.
  EXPECT_EQ(decode(f).rows, (std::vector<Bytes>{{7, 7, 7, 7}, {7, 0, 0, 0}, {0, 0, 0, 0}}));
  // Wide scan lines are decoded into the iterator's own buffer.
  PcxFile wide = layout(8, 1, 8, 2000);
  // At 65535 bytes for each of 2000 lines, the header promises about 131 million bytes, while the
  // data covers only the first eight. The rest must read as zeros within the time limit.
  wide.bytesPerLine = 65535;
  wide.coded = literal({1, 2, 3, 4, 5, 6, 7, 8});
  const auto began = std::chrono::steady_clock::now();
  Decoded w = decode(wide);
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2));
  ASSERT_EQ(w.rows.size(), 2000u);
  EXPECT_EQ(w.rows[0], Bytes({1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(w.rows[1], Bytes(8, 0));
}

TEST_F(PcxRead, UsesTheColourTableOnlyBehindItsMarker) {
  PcxFile f = layout(8, 1, 2, 1);
  f.coded = literal({1, 17});
  f.headerColours = {10, 20, 30, 40, 50, 60};
  std::vector<uint8_t> table(768, 0);
  // Byte 3 is the red of entry 1: 200 in the table against 40 in the header colours, so this one
  // value tells which source was used.
  table[3] = 200;
  f.table = table;
  struct Case {
    const char* what;
    uint8_t version, marker;
    uint8_t red1;  // red of entry 1
  };
  // Both conditions are needed, version 5 and marker byte 12. If either fails, the header colours
  // apply even though 768 bytes follow the scan line.
  const Case cases[] = {
      {"version 5 with marker", 5, 12, 200},
      {"version 3", 3, 12, 40},
      {"wrong marker", 5, 11, 40},
  };
  for (const Case& c : cases) {
    f.version = c.version;
    f.marker = c.marker;
    Decoded d = decode(f);
    // The palette has 256 entries even when its colours come from the header, which has room for
    // only 16.
    ASSERT_EQ(d.palette.size(), 768u) << c.what;
    EXPECT_EQ(d.palette[3], c.red1) << c.what;
    EXPECT_EQ(d.palette[3 * 16], 0) << c.what;  // past the header colours: black
  }
}

TEST_F(PcxRead, GrayRowsDeliverLevels) {
  PcxFile f = layout(8, 1, 3, 1);
  f.coded = literal({0, 100, 255});
  f.table = grayTable();
  Decoded withTable = decode(f);
  EXPECT_EQ(withTable.colourKind, Tessa::kColourGray);
  EXPECT_EQ(withTable.rows[0], Bytes({0, 100, 255}));
  // Marked gray but with a table of other levels: the table's red.
  for (int i = 0; i < 256; ++i) f.table[3 * size_t(i)] = uint8_t(255 - i);
  f.paletteInfo = 2;
  // Each byte is looked up in the table, so 100 becomes 255 - 100 = 155. Green and blue still hold
  // the old ramp and do not count.
  EXPECT_EQ(decode(f).rows[0], Bytes({255, 155, 0}));
  // Marked gray without a table: the byte itself.
  f.table.clear();
  Decoded noTable = decode(f);
  EXPECT_EQ(noTable.colourKind, Tessa::kColourGray);
  EXPECT_EQ(noTable.rows[0], Bytes({0, 100, 255}));
  // 16 colours whose header table is the ramp of multiples of 17.
  PcxFile four = layout(4, 1, 2, 1);
  // Entry i is 17 * i in all three channels, which spreads 0 to 15 over 0 to 255. The byte 0x1F
  // holds the pixels 1 and 15, delivered as the levels 17 and 255.
  for (int i = 0; i < 16; ++i) four.headerColours.insert(four.headerColours.end(), 3, uint8_t(17 * i));
  four.coded = literal({0x1F});
  Decoded g = decode(four);
  EXPECT_EQ(g.colourKind, Tessa::kColourGray);
  EXPECT_EQ(g.rows[0], Bytes({17, 255}));
}

// The header colours are left at zero here, which would make both entries black. The reader has to
// answer black and white instead, so that the two pixel values stay distinct.
TEST_F(PcxRead, BitonalColoursDiffer) {
  PcxFile f = layout(1, 1);
  f.coded = literal({0x0F});
  Decoded d = decode(f);
  EXPECT_EQ(d.palette, Bytes({0, 0, 0, 255, 255, 255}));
}

TEST_F(PcxRead, ReportsDensityWhenBothResolutionsAreSet) {
  struct Case {
    uint16_t x, y;
    bool present;
  };
  // The last case shows that one resolution alone is not enough: with y at 0 there is no density
  // property.
  for (const Case& c : {Case{300, 150, true}, Case{0, 0, false}, Case{300, 0, false}}) {
    PcxFile f = layout(8, 1);
    f.xDpi = c.x;
    f.yDpi = c.y;
    std::unique_ptr<Tessa::ReadImageFileInterface> file(codec_.openForRead(FileSpecifier::forPath(save(f))));
    std::unique_ptr<Tessa::ReadImageFileFrameInterface> frame(file->openFrame(0));
    std::unique_ptr<Tessa::FormatCodecPropertyInterface> p(frame->property(Tessa::kPropertyDensity));
    ASSERT_EQ(p != nullptr, c.present);
    if (!p) continue;
    auto* d = dynamic_cast<Tessa::FormatCodecDensity*>(p.get());
    EXPECT_EQ(d->xResolution(), 300);
    EXPECT_EQ(d->yResolution(), 150);
    // The property can also be fetched by its own name, not just by its identifier.
    std::unique_ptr<Tessa::FormatCodecPropertyInterface> byName(frame->property(p->name()));
    EXPECT_NE(byName, nullptr);
  }
}

}  // namespace
