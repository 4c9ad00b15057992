/*
 * Reads small TIFF files back through the codec and compares frames, colours, rows, tiles and
 * properties with what was put in. Most files come from writeTiff; those that libtiff would not
 * write, with false offsets or endless chains, are assembled byte by byte. open() takes the path
 * from codec to file to frame, and readRows() drains a frame through its row iterator. The fixture
 * gives each test its own temporary directory, so file names need to differ just within one test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>

#include "../../support/test_session.h"
#include "tessa/codec/property.h"
#include "tessa/codec/property_values.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/codecs/tiff/tiff_codec.h"
#include "tessa/codecs/tiff/tiff_properties.h"
#include "tessa/codecs/tiff/tiff_read_file.h"
#include "tessa/descriptor/file_read_descriptor.h"
#include "tessa/model/data_model.h"
#include "tessa/rows/data_buffer.h"
#include "tiff_fixture.h"

using namespace Tessa;
using TiffTest::Directory;
using TiffTest::writeTiff;

namespace {

struct Opened {
  std::unique_ptr<ReadImageFileInterface> file;
  // Declared after the file so that it is destroyed first; the frame came from that file and must
  // not outlive it here.
  std::unique_ptr<ReadImageFileFrameInterface> frame;
  TiffReadFileFrame* tiff() const { return dynamic_cast<TiffReadFileFrame*>(frame.get()); }
};

// The frame may be null, as openFrame answers for an index outside the file, so a test that is
// unsure checks it before use. The result must stay alive while its frame is read; a temporary
// lasts until the end of the full expression, which is enough for readRows(*open(...).frame).
Opened open(const TiffFormatCodec& codec, const std::string& path, int32_t index = 0) {
  Opened o;
  o.file.reset(codec.openForRead(FileSpecifier::forPath(path)));
  o.frame.reset(o.file->openFrame(index));
  return o;
}

std::vector<std::vector<uint8_t>> readRows(ReadImageFileFrameInterface& frame) {
  std::unique_ptr<RowIteratorInterface> it(frame.createRowIterator(DataModel(1, 1, 1, 8)));
  // An ASSERT would not compile in a function that returns a value, so the failure is recorded
  // here and the null case returns no rows below.
  EXPECT_TRUE(it);
  std::vector<std::vector<uint8_t>> rows;
  if (!it) return rows;
  DataBuffer buffer(4096);
  it->start();
  for (int32_t y = 0; y < it->numRows(); ++y) {
    it->copyRow(buffer);
    rows.emplace_back(buffer.data(), buffer.data() + it->rowBytes());
    it->next();
  }
  return rows;
}

// Needs at least one row, and takes the width from the first. The size is read before the rows are
// moved away. A test that lowers the bit depth afterwards keeps this width as its pixel count,
// even when it then replaces the rows with packed bytes.
Directory gray8(std::vector<std::vector<uint8_t>> rows) {
  Directory d;
  d.width = uint32_t(rows[0].size());
  d.height = uint32_t(rows.size());
  d.rows = std::move(rows);
  return d;
}

class TiffRead : public ::testing::Test {
 protected:
  TessaTest::TempDir dir;
  std::string path(const std::string& name) const { return dir.file(name); }
};

TEST_F(TiffRead, LzwModeDecidesIdentificationAndFrames) {
  Directory d = gray8({{1, 2, 3, 4}});
  d.compression = COMPRESSION_LZW;
  std::string lzw = writeTiff(path("lzw.tif"), {d});
  TiffFormatCodec mode0(0), mode1(1);
  EXPECT_EQ(mode0.identify(FileSpecifier::forPath(lzw), nullptr), kUnsupportedVariant);
  EXPECT_EQ(mode1.identify(FileSpecifier::forPath(lzw), nullptr), kReadable);
  // The file still opens when LZW is switched off; its one directory is just not counted as a
  // frame.
  EXPECT_EQ(open(mode0, lzw).file->numFrames(), 0);
  EXPECT_EQ(readRows(*open(mode1, lzw).frame)[0], (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(mode0.lzwMode(), 0);
  EXPECT_EQ(TiffFormatCodec(7).lzwMode(), 1);
  EXPECT_EQ(TiffFormatCodec(2).lzwMode(), 2);

  std::ofstream(path("junk.tif")) << "not a tiff at all";
  EXPECT_EQ(mode1.identify(FileSpecifier::forPath(path("junk.tif")), nullptr), kNotRecognized);
  EXPECT_EQ(mode1.identify(FileSpecifier(StringBuffer::fromText(lzw), 1), nullptr), kNotRecognized);
}

TEST_F(TiffRead, FramesAreTheCountedDirectories) {
  Directory page = gray8({{10, 20}});
  Directory reduced = gray8({{30, 40}});
  reduced.subfile = FILETYPE_REDUCEDIMAGE;
  Directory mask = gray8({{1, 0}});
  mask.subfile = FILETYPE_MASK;
  mask.bits = 1;
  Directory last = gray8({{50, 60}});
  std::string p = writeTiff(path("pages.tif"), {page, mask, reduced, last});
  TiffFormatCodec codec(0);
  Opened o = open(codec, p);
  ASSERT_EQ(o.file->numFrames(), 3);  // the mask is left out
  // Frame numbers skip the mask: frame 1 is the third directory and frame 2 the fourth.
  EXPECT_EQ(readRows(*open(codec, p, 1).frame)[0], (std::vector<uint8_t>{30, 40}));
  EXPECT_EQ(readRows(*open(codec, p, 2).frame)[0], (std::vector<uint8_t>{50, 60}));
  EXPECT_EQ(o.file->openFrame(3), nullptr);
  EXPECT_EQ(o.file->openFrame(-1), nullptr);
  // The temporary file and frame are gone after this statement, so the property has to hold its
  // own value when it is asked below.
  std::unique_ptr<FormatCodecPropertyInterface> assoc(open(codec, p, 1).frame->property(kPropertyAssociation));
  ASSERT_TRUE(assoc);
  EXPECT_EQ(dynamic_cast<FormatCodecAssociation*>(assoc.get())->value(), 0);
}

TEST_F(TiffRead, PalettesGrayMapsAndColourMapBytes) {
  TiffFormatCodec codec(0);
  Directory d = gray8({{0, 1, 2, 255}});
  d.photometric = PHOTOMETRIC_PALETTE;
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 256; ++i) d.colourMap.push_back(uint16_t(i * 257));
  Opened gray = open(codec, writeTiff(path("graymap.tif"), {d}));
  EXPECT_EQ(gray.frame->colourKind(), kColourGray);

  // This is the red value of entry 5, which was 1285 like its green and blue. One such difference
  // makes the map a palette. The many values above 255 still mark the map as 16-bit, so its high
  // bytes are taken.
  d.colourMap[5] = 7;  // no longer a gray ramp; all values but a few above 255
  Opened pal = open(codec, writeTiff(path("palette.tif"), {d}));
  EXPECT_EQ(pal.frame->colourKind(), kColourPalette);
  EXPECT_EQ(pal.frame->paletteCount(), 256);
  uint8_t triples[6];
  pal.frame->getPalette(2, triples);
  EXPECT_EQ(triples[3], 1);  // high bytes of 257

  Directory small = gray8({{0, 1, 3, 2}});
  small.bits = 2;
  small.photometric = PHOTOMETRIC_PALETTE;
  small.rows = {{0x1B}};  // indexes 0, 1, 2, 3
  // No value exceeds 255, so the map is taken as plain bytes: red 10 stays 10, where the high byte
  // would give 0. The arrays are separate in the file but come out as triples, so the red of entry
  // 3 is at 3 * 3 = 9.
  small.colourMap = {10, 20, 30, 40, 0, 0, 0, 0, 255, 255, 255, 255};
  Opened low = open(codec, writeTiff(path("small.tif"), {small}));
  EXPECT_EQ(low.frame->paletteCount(), 4);
  uint8_t four[12] = {};
  low.frame->getPalette(8, four);  // never past the map
  EXPECT_EQ(four[0], 10);
  EXPECT_EQ(four[9], 40);
  EXPECT_EQ(readRows(*low.frame)[0], (std::vector<uint8_t>{0, 1, 2, 3}));
}

TEST_F(TiffRead, SixteenBitBitsUsedComeFromMaxSampleValue) {
  Directory d;
  d.width = 2;
  d.height = 1;
  d.bits = 16;
  d.rows = {{0xFF, 0x0F, 0x01, 0x00}};
  // 4095 is 2 to the power of 12 less 1, hence 12 bits used, although the samples are stored and
  // returned in 16.
  d.more = [](TIFF* t) { TIFFSetField(t, TIFFTAG_MAXSAMPLEVALUE, uint16_t(4095)); };
  TiffFormatCodec codec(0);
  Opened o = open(codec, writeTiff(path("12.tif"), {d}));
  EXPECT_EQ(o.frame->colourKind(), kColourNone);
  EXPECT_EQ(o.frame->dataType(), kDataType16Bit);
  EXPECT_EQ(o.frame->bitsPerPixel(), 12);
  EXPECT_EQ(readRows(*o.frame)[0], (std::vector<uint8_t>{0xFF, 0x0F, 0x01, 0x00}));
}

TEST_F(TiffRead, OrientationTags) {
  TiffFormatCodec codec(0);
  // The expected codes behave as three bits: 1 when the first pixel belongs at the right, 2 when
  // it belongs at the bottom, 4 when rows and columns are swapped. Tag 6 starts at the top right
  // with the axes swapped, giving 4 + 1 = 5; tag 3 starts at the bottom right, giving 3.
  const std::pair<uint16_t, int32_t> table[] = {{1, 0}, {2, 1}, {3, 3}, {4, 2},
                                                {5, 4}, {6, 5}, {7, 7}, {8, 6}};
  for (auto [tag, code] : table) {
    Directory d = gray8({{1}});
    // The tag is a structured binding, which C++17 does not let a lambda capture directly, so it
    // is copied into a new variable.
    d.more = [tag = tag](TIFF* t) { TIFFSetField(t, TIFFTAG_ORIENTATION, tag); };
    Opened o = open(codec, writeTiff(path("o" + std::to_string(tag) + ".tif"), {d}));
    EXPECT_EQ(o.frame->orientation(), code) << tag;
  }
}

TEST_F(TiffRead, BitonalSubRegionsStartAtTheirFirstColumn) {
  Directory d;
  d.width = 16;
  d.height = 2;
  d.bits = 1;
  d.photometric = PHOTOMETRIC_MINISWHITE;
  d.rows = {{0x0F, 0xF0}, {0x12, 0x34}};
  TiffFormatCodec codec(0);
  Opened o = open(codec, writeTiff(path("bits.tif"), {d}));
  ASSERT_TRUE(o.frame->supportsAccess(kAccessRowsFromAnyRow));
  std::unique_ptr<RowIteratorInterface> it(o.frame->createRowIterator(DataModel(4, 1, 0, 1)));
  auto* region = dynamic_cast<SubRegionRowIteratorInterface*>(it.get());
  ASSERT_TRUE(region);
  // Arguments are row, then column, both from zero, and the last one is included. The region is
  // set before start(), and its first column need not fall on a byte boundary, so the bits have to
  // be shifted.
  region->setFirst(1, 3);
  region->setLast(1, 12);  // 10 columns of 0001 0010 0011 0100
  DataBuffer buffer(16);
  it->start();
  it->copyRow(buffer);
  EXPECT_EQ(it->rowBytes(), 2);
  EXPECT_EQ(buffer.data()[0], 0x91);  // columns 3..10: 1001 0001
  // Ten columns fill one byte and two bits; the other six bits are padding and are masked off.
  EXPECT_EQ(buffer.data()[1] & 0xC0, 0x80);  // columns 11, 12: 1 0
}

TEST_F(TiffRead, ReadTileAgreesWithRows) {
  Directory d;
  d.width = 40;
  d.height = 20;
  d.tile = 16;
  for (uint32_t y = 0; y < d.height; ++y) {
    std::vector<uint8_t> row;
    for (uint32_t x = 0; x < d.width; ++x) row.push_back(uint8_t(x * 5 + y));
    d.rows.push_back(row);
  }
  TiffFormatCodec codec(0);
  Opened o = open(codec, writeTiff(path("tiles.tif"), {d}));
  TiffReadFileFrame* f = o.tiff();
  ASSERT_TRUE(f->supportsAccess(kAccessDirectTiles));
  EXPECT_EQ(f->tileSize(), 16);
  auto rows = readRows(*f);
  ASSERT_EQ(rows[19].size(), 40u);
  EXPECT_EQ(rows[19][39], uint8_t(39 * 5 + 19));
  DataBuffer tile(16 * 16);
  ASSERT_TRUE(f->readTile(1, 2, tile));
  // Tile row 1, tile column 2 begins at image row 16, column 32, so row 3, column 5 within it is
  // image row 19, column 37. This tile crosses both edges of the 40 by 20 image.
  EXPECT_EQ(tile.data()[3 * 16 + 5], rows[19][37]);
  // 20 rows in tiles of 16 make two tile rows, 0 and 1. A buffer below the 256 bytes of a tile is
  // refused as well.
  EXPECT_FALSE(f->readTile(2, 0, tile));
  DataBuffer small(10);
  EXPECT_FALSE(f->readTile(0, 0, small));
}

TEST_F(TiffRead, PropertiesOfADirectory) {
  Directory d = gray8({{1, 2}, {3, 4}});
  d.more = [](TIFF* t) {
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 150.0f);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER);
    TIFFSetField(t, TIFFTAG_ARTIST, "Ada");
    TIFFSetField(t, TIFFTAG_PAGENUMBER, uint16_t(2), uint16_t(5));
  };
  d.compression = COMPRESSION_PACKBITS;
  d.rowsPerStrip = 1;
  TiffFormatCodec codec(0);
  Opened o = open(codec, writeTiff(path("props.tif"), {d}));
  std::unique_ptr<FormatCodecPropertyInterface> density(o.frame->property(kPropertyDensity));
  auto* dens = dynamic_cast<FormatCodecDensity*>(density.get());
  ASSERT_TRUE(dens);
  EXPECT_EQ(dens->xResolution(), 300.0);
  EXPECT_EQ(dens->unit(), FormatCodecDensity::kPerCentimetre);
  std::unique_ptr<FormatCodecPropertyInterface> c(o.frame->property(kPropertyCompression));
  auto* compression = dynamic_cast<FormatCodecExclusivePropertySetInterface*>(c.get());
  ASSERT_TRUE(compression);
  auto* chosen = dynamic_cast<const FormatCodecChoiceProperty*>(compression->member(compression->selected()));
  EXPECT_EQ(chosen->value(), 6);  // PackBits
  std::unique_ptr<FormatCodecPropertyInterface> org(o.frame->property(kPropertyDataOrganization));
  EXPECT_EQ(dynamic_cast<FormatCodecDataOrganization*>(org.get())->value(), 2);
  std::unique_ptr<FormatCodecPropertySetIterator> all(o.frame->properties());
  bool artist = false, page = false;
  // The iterator promises no order here, so the loop notes what it meets and the checks follow it.
  for (all->reset(); !all->atEnd(); all->next()) {
    if (auto* s = dynamic_cast<FormatCodecStringProperty*>(all->current()))
      artist = artist || s->text().text() == "Ada";
    page = page || dynamic_cast<FormatCodecInclusivePropertySetInterface*>(all->current()) != nullptr;
  }
  EXPECT_TRUE(artist);
  EXPECT_TRUE(page);
}

// Hostile files fail cleanly and quickly.
struct RawEntry {
  uint16_t tag, type;
  // The value itself when it fits four bytes, otherwise the file offset of the values.
  uint32_t count, value;
};

// Lays out an 8-byte header, an entry count, 12-byte entries and a zero that ends the directory
// chain. The eight fixed entries describe one uncompressed 8-bit gray strip, so without extras the
// result is 8 + 2 + 96 + 4 = 110 bytes. Extra tags must be above 279 and ascending to keep the
// entries sorted. Numbers are copied as the host stores them, which suits little-endian machines.
std::string littleEndianTiff(uint32_t width, uint32_t height, uint32_t offset, uint32_t count,
                             std::vector<RawEntry> more = {}) {
  std::string b("II*\0\x08\0\0\0", 8);
  auto u16 = [&](uint16_t v) { b.append(reinterpret_cast<char*>(&v), 2); };
  auto u32 = [&](uint32_t v) { b.append(reinterpret_cast<char*>(&v), 4); };
  auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
    u16(tag);
    u16(type);
    u32(1);
    u32(value);
  };
  u16(uint16_t(8 + more.size()));
  entry(256, 4, width);
  entry(257, 4, height);
  entry(258, 3, 8);
  entry(259, 3, 1);
  entry(262, 3, 1);
  entry(273, 4, offset);
  entry(278, 4, height);
  entry(279, 4, count);
  for (const RawEntry& e : more) {
    u16(e.tag);
    u16(e.type);
    u32(e.count);
    u32(e.value);
  }
  u32(0);
  return b;
}

TEST_F(TiffRead, GrayResponseCurvesComeFromTheDirectory) {
  // 8-bit gray; a curve of 256 values at offset 200, unit 3 (thousandths).
  std::string b = littleEndianTiff(2, 1, 0, 2, {{290, 3, 1, 3}, {291, 3, 256, 200}});
  // The directory ends at byte 134, so padding brings the curve to the promised offset. Its 512
  // bytes then put the pixels at 712.
  b.resize(200, '\0');
  for (int i = 0; i < 256; ++i) {
    uint16_t v = uint16_t(i * 2);
    b.append(reinterpret_cast<char*>(&v), 2);
  }
  b += std::string("\x01\x02", 2);
  const uint32_t pixels = uint32_t(b.size() - 2);
  // The entries start at byte 10, the strip offset is the sixth of them, and its value follows 8
  // bytes of tag, type and count.
  std::memcpy(&b[10 + 5 * 12 + 8], &pixels, 4);  // the strip offset entry's value
  TessaTest::writeFile(path("curve.tif"), b);
  TiffFormatCodec codec(0);
  Opened o = open(codec, path("curve.tif"));
  ASSERT_TRUE(o.frame);
  EXPECT_EQ(readRows(*o.frame)[0], (std::vector<uint8_t>{1, 2}));
  std::unique_ptr<FormatCodecPropertySetIterator> all(o.frame->properties());
  const TiffGrayResponseCurve* curve = nullptr;
  for (all->reset(); !all->atEnd(); all->next())
    if (auto* c = dynamic_cast<const TiffGrayResponseCurve*>(all->current())) curve = c;
  ASSERT_TRUE(curve);
  EXPECT_EQ(curve->numValues(), 256);
  EXPECT_DOUBLE_EQ(curve->value(100), 0.2);

  // A curve whose values lie past the end of the file is not read.
  std::string lying = littleEndianTiff(2, 1, 0, 2, {{291, 3, 256, 1u << 30}});
  TessaTest::writeFile(path("lying.tif"), lying);
  Opened l = open(codec, path("lying.tif"));
  ASSERT_TRUE(l.frame);
  std::unique_ptr<FormatCodecPropertySetIterator> props(l.frame->properties());
  for (props->reset(); !props->atEnd(); props->next())
    EXPECT_EQ(dynamic_cast<const TiffGrayResponseCurve*>(props->current()), nullptr);
}

TEST_F(TiffRead, TruncatedAndEmptyDataGiveZerosAndDamage) {
  std::string b = littleEndianTiff(8, 4, 0, 0);
  // The header size does not depend on the values, so the first call serves to measure it. The
  // strip claims 32 bytes but 12 follow: row 0 is complete, row 1 has half its pixels, and rows 2
  // and 3 have none and must read as zeros.
  std::string withData = littleEndianTiff(8, 4, uint32_t(b.size()), 32) + std::string(12, '\x7f');
  TessaTest::writeFile(path("short.tif"), withData);
  TiffFormatCodec codec(0);
  Opened o = open(codec, path("short.tif"));
  ASSERT_TRUE(o.frame);
  auto rows = readRows(*o.frame);
  EXPECT_EQ(rows[0], std::vector<uint8_t>(8, 0x7f));
  EXPECT_EQ(rows[3], std::vector<uint8_t>(8, 0));
  EXPECT_TRUE(o.tiff()->isDamaged());

  auto start = std::chrono::steady_clock::now();
  // One strip claims 3 600 000 000 bytes, which still fits 32 bits, at an offset far past the end.
  // Opening and reading rows must not cost memory or time in proportion to that claim.
  TessaTest::writeFile(path("huge.tif"), littleEndianTiff(60000, 60000, 1u << 30, 60000u * 60000u));
  Opened huge = open(codec, path("huge.tif"));
  ASSERT_TRUE(huge.frame);
  std::unique_ptr<RowIteratorInterface> it(huge.frame->createRowIterator(DataModel(3, 1, 1, 8)));
  ASSERT_TRUE(it);
  DataBuffer row(60000);
  it->start();
  for (int i = 0; i < 100; ++i) {
    it->copyRow(row);
    it->next();
  }
  EXPECT_EQ(row.data()[100], 0);
  EXPECT_TRUE(huge.tiff()->isDamaged());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(TiffRead, DirectoryChainsAreCapped) {
  // 100 000 one-entry directories chained one after another.
  std::string b("II*\0\x08\0\0\0", 8);
  const uint32_t n = 100000;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t at = uint32_t(b.size());
    uint16_t count = 1, tag = 256, type = 4;
    // A directory takes 2 + 12 + 4 = 18 bytes, so the next one starts at + 18; the last has 0 and
    // ends the chain.
    uint32_t one = 1, value = 1, next = i + 1 < n ? at + 18 : 0;
    b.append(reinterpret_cast<char*>(&count), 2);
    b.append(reinterpret_cast<char*>(&tag), 2);
    b.append(reinterpret_cast<char*>(&type), 2);
    b.append(reinterpret_cast<char*>(&one), 4);
    b.append(reinterpret_cast<char*>(&value), 4);
    b.append(reinterpret_cast<char*>(&next), 4);
  }
  TessaTest::writeFile(path("chain.tif"), b);
  auto start = std::chrono::steady_clock::now();
  TiffFormatCodec codec(0);
  // The answer does not matter here, but the call has to return within the time limit too.
  codec.identify(FileSpecifier::forPath(path("chain.tif")), nullptr);
  std::unique_ptr<ReadImageFileInterface> f(codec.openForRead(FileSpecifier::forPath(path("chain.tif"))));
  EXPECT_LE(f->numFrames(), 10000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(TiffRead, DescriptorRaisesForAFrameWithoutRows) {
  Directory d;
  d.width = 2;
  d.height = 1;
  // Three samples of 4 bits make 12 bits per pixel, so two pixels fill the 3 bytes of the row.
  // libtiff can write this, but the codec offers no frame the descriptor can use.
  d.bits = 4;
  d.samples = 3;
  d.photometric = PHOTOMETRIC_RGB;
  d.rows = {std::vector<uint8_t>(3, 1)};
  std::string p = writeTiff(path("rgb12.tif"), {d});
  TessaTest::TestSession session;
  TiffFormatCodec codec(0);
  ASSERT_TRUE(session->registerFormatCodec(&codec));
  FileReadDescriptor descriptor(FileSpecifier::forPath(p));
  EXPECT_EQ(TessaTest::thrownCode<FileDescriptorException>([&] {
              std::unique_ptr<RowProviderInterface> rows(descriptor.createRowProvider());
            }),
            kDescriptorNoFrame);
}

}  // namespace
