// Writing bitmap files and reading them back.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "../../support/test_session.h"
#include "codec_test_support.h"
#include "tessa/codec/file_reader.h"
#include "tessa/codec/property_values.h"
#include "tessa/codecs/bmp/bmp_format_codec.h"
#include "tessa/codecs/bmp/bmp_properties.h"
#include "tessa/codecs/bmp/bmp_writer.h"
#include "tessa/model/data_model.h"

using namespace CodecTest;
using Tessa::FileSpecifier;

namespace {

struct Settings {
  int32_t kind;
  int32_t bits;         // 0: leave the codec's default
  int32_t paletteSize;  // entries of a made-up palette; 0 for none
};
constexpr Settings kRgb{Tessa::kColourRgb, 0, 0};

// The third byte falls by one an entry, so up to 256 entries all differ although the first two
// wrap round. The entries are coloured, which keeps palette files from reading back as gray: entry
// 1 is (7, 3, 254).
std::vector<uint8_t> ramp(int n) {
  std::vector<uint8_t> triples;
  for (int i = 0; i < n; ++i) triples.insert(triples.end(), {uint8_t(i * 7), uint8_t(i * 3), uint8_t(255 - i)});
  return triples;
}

// Writes files into a temporary folder and reads them back with the same codec. Both the frame and
// the writer are gone when write returns, so the file is finished before a test looks at it.
class BmpWrite : public ::testing::Test {
 protected:
  // Writes rows of `width` pixels; answers the exception code (-1 for none).
  int32_t write(const std::string& name, const Settings& s, int32_t width, const std::vector<Bytes>& rows,
                int32_t rowBytes = -1, int32_t frameWidth = -1) {
    std::unique_ptr<Tessa::WriteImageFileInterface> writer(codec_.createWriter());
    // Refused for a file that already exists, so a test needs a new name for each write; -3 keeps
    // this apart from the exception codes.
    if (!writer->setFileSpecifier(FileSpecifier::forPath(dir_.file(name)))) return -3;
    std::unique_ptr<Tessa::WriteImageFileFrameInterface> frame(writer->createFrame());
    return TessaTest::thrownCode([&] {
      // Rows come first, then columns. A frameWidth of 0 or more lets the frame disagree with the
      // iterator, to provoke a refusal.
      frame->setSize(int32_t(rows.size()), frameWidth >= 0 ? frameWidth : width);
      if (s.bits) frame->setBitsUsed(s.bits);
      frame->setColourKind(s.kind);
      // A palette kind with no entries goes on to writeFrame as it is, which has to refuse it.
      if (s.paletteSize > 0) {
        const std::vector<uint8_t> triples = ramp(s.paletteSize);
        frame->setPaletteCount(s.paletteSize);
        frame->setPalette(triples.data());
      }
      MemoryRowIterator it(width, rows, rowBytes);
      writer->writeFrame(*frame, it);
    });
  }
  std::vector<Bytes> readBack(const std::string& name, int32_t* kind = nullptr) {
    return readFirstFrame(codec_, dir_.file(name), kind);
  }

  TessaTest::TempDir dir_;
  BmpFormatCodec codec_;
};

TEST_F(BmpWrite, LaysOutRgbRowsBottomUp) {
  std::vector<Bytes> rows;
  for (uint8_t r = 0; r < 3; ++r) {
    Bytes row;
    for (uint8_t x = 0; x < 5; ++x) row.insert(row.end(), {uint8_t(10 * r + x), 100, 200, 255});
    rows.push_back(row);
  }
  ASSERT_EQ(write("a.bmp", kRgb, 5, rows), -1);
  const Bytes file = readBytes(dir_.file("a.bmp"));
  // 14 bytes of file header and 40 of info header, then three rows of 15 bytes padded to 16: 102
  // bytes together.
  ASSERT_EQ(file.size(), 54u + 3 * 16);
  // The header fields checked are the file size at 2, the pixel offset at 10, the bit count at 28
  // and the image size at 34, padding included.
  EXPECT_EQ(Tessa::le32(file.data() + 2), file.size());
  EXPECT_EQ(Tessa::le32(file.data() + 10), 54u);
  EXPECT_EQ(Tessa::le16(file.data() + 28), 24);
  EXPECT_EQ(Tessa::le32(file.data() + 34), 3u * 16);
  // The first stored row is the bottom one, blue first, zero padded.
  EXPECT_EQ(Bytes(file.begin() + 54, file.begin() + 70),
            Bytes({200, 100, 20, 200, 100, 21, 200, 100, 22, 200, 100, 23, 200, 100, 24, 0}));
  EXPECT_EQ(readBack("a.bmp"), rows);
}

TEST_F(BmpWrite, GrayDefaultsToEightBitsWithTheFullTable) {
  ASSERT_EQ(write("g.bmp", {Tessa::kColourGray, 0, 0}, 3, {{0, 128, 255}}), -1);
  const Bytes file = readBytes(dir_.file("g.bmp"));
  // 54 bytes of headers and 256 table entries of four bytes. The table is written as the full gray
  // ramp, which is why the file reads back as gray and not as a palette.
  EXPECT_EQ(Tessa::le32(file.data() + 10), 1078u);
  EXPECT_EQ(Tessa::le16(file.data() + 28), 8);
  int32_t kind = 0;
  EXPECT_EQ(readBack("g.bmp", &kind), std::vector<Bytes>{Bytes({0, 128, 255})});
  EXPECT_EQ(kind, Tessa::kColourGray);
}

TEST_F(BmpWrite, EveryKindReadsBackIdentical) {
  struct Case {
    const char* what;
    Settings settings;
    std::vector<uint8_t> levels;  // pixel values the rows cycle through
  };
  // The gray levels at 2 and 4 bits are multiples of 85 and 17, the ones those depths can hold;
  // others would come back rounded.
  const Case cases[] = {
      {"bitonal", {Tessa::kColourBitonal, 0, 0}, {}},
      {"palette 2", {Tessa::kColourPalette, 2, 4}, {0, 1, 2, 3}},
      {"palette 4", {Tessa::kColourPalette, 4, 16}, {0, 5, 15, 9, 1}},
      {"palette 8", {Tessa::kColourPalette, 8, 200}, {0, 199, 17, 100}},
      {"gray 2", {Tessa::kColourGray, 2, 0}, {0, 85, 170, 255}},
      {"gray 4", {Tessa::kColourGray, 4, 0}, {0, 17, 238, 255, 51}},
      {"gray 8", {Tessa::kColourGray, 8, 0}, {0, 1, 127, 254, 255}},
      {"rgb 24", {Tessa::kColourRgb, 24, 0}, {0, 1, 127, 254, 255}},
      {"rgb 32", {Tessa::kColourRgb, 32, 0}, {9, 99, 199}},
  };
  int n = 0;
  for (const Case& c : cases) {
    // One pixel, just under a byte of bits, just over one, and just over four bytes, so partial
    // bytes and row padding are met at the low depths.
    for (int32_t width : {1, 7, 9, 33}) {
      std::vector<Bytes> rows;
      for (int r = 0; r < 3; ++r) {
        Bytes row;
        for (int32_t x = 0; x < width; ++x) {
          // Adding the row number shifts the pattern from row to row, so rows in the wrong order
          // would show.
          const size_t i = size_t(x + r);
          // Bitonal rows must not get here: their list of levels is empty, and the remainder by
          // its size would divide by zero.
          if (c.settings.kind == Tessa::kColourRgb)
            row.insert(row.end(), {c.levels[i % c.levels.size()], uint8_t(x), uint8_t(r), 255});
          else if (c.settings.kind != Tessa::kColourBitonal)
            row.push_back(c.levels[i % c.levels.size()]);
        }
        if (c.settings.kind == Tessa::kColourBitonal) {
          for (int32_t x = 0; x < width; ++x) {
            // Starts a new byte at each eighth pixel; the first pixel takes the top bit. In row 0
            // the bits 0, 3 and 6 are set, which makes the first byte 0x92.
            if (x % 8 == 0) row.push_back(0);
            if ((x * 5 + r) % 3 == 0) row.back() |= uint8_t(0x80 >> (x % 8));
          }
        }
        rows.push_back(row);
      }
      // The number goes up with each file because the writer will not open an existing one.
      const std::string name = std::to_string(n++) + ".bmp";
      ASSERT_EQ(write(name, c.settings, width, rows), -1) << c.what << " " << width;
      int32_t kind = 0;
      EXPECT_EQ(readBack(name, &kind), rows) << c.what << " " << width;
      EXPECT_EQ(kind, c.settings.kind) << c.what;
    }
  }
}

TEST_F(BmpWrite, QuantisesGrayAndMasksIndexes) {
  // Levels go to the nearest of 0, 85, 170 and 255: 42 * 3 / 255 is 0.49 and gives 0, while 43
  // gives 0.51 and so 85.
  ASSERT_EQ(write("g2.bmp", {Tessa::kColourGray, 2, 0}, 7, {{0, 42, 43, 128, 212, 213, 255}}), -1);
  EXPECT_EQ(readBack("g2.bmp"), std::vector<Bytes>{Bytes({0, 0, 85, 170, 170, 255, 255})});
  ASSERT_EQ(write("g4.bmp", {Tessa::kColourGray, 4, 0}, 3, {{8, 9, 250}}), -1);
  EXPECT_EQ(readBack("g4.bmp"), std::vector<Bytes>{Bytes({0, 17, 255})});
  // Indexes keep their low two bits: 5 becomes 1, 6 becomes 2 and 255 becomes 3.
  ASSERT_EQ(write("p2.bmp", {Tessa::kColourPalette, 2, 4}, 3, {{5, 6, 255}}), -1);
  EXPECT_EQ(readBack("p2.bmp"), std::vector<Bytes>{Bytes({1, 2, 3})});
}

TEST_F(BmpWrite, RefusesSettingsAndRowsThatDoNotFit) {
  // Two pixels of four bytes. Declaring 4 bytes a row for a width of 2 is therefore too narrow.
  const std::vector<Bytes> oneRgbRow{Bytes(8, 0)};
  struct Case {
    const char* what;
    Settings settings;
    int32_t width;
    std::vector<Bytes> rows;
    int32_t rowBytes;
    int32_t code;
    int32_t frameWidth;
  };
  // The code tells the reason: 2 for no rows, 3 for widths that disagree, 4 for a palette that
  // does not fit, 6 for the colour kind and 7 for the bit count.
  const Case cases[] = {
      {"no rows", kRgb, 2, {}, -1, 2, -1},
      {"width differs", kRgb, 2, oneRgbRow, -1, 3, 3},
      {"rows too narrow", kRgb, 2, oneRgbRow, 4, 3, -1},
      {"palette without entries", {Tessa::kColourPalette, 8, 0}, 2, {{0, 1}}, -1, 4, -1},
      {"more entries than 2 bits index", {Tessa::kColourPalette, 2, 5}, 2, {{0, 1}}, -1, 4, -1},
      {"16 bits", {Tessa::kColourRgb, 16, 0}, 2, oneRgbRow, -1, 7, -1},
      {"gray at 1 bit", {Tessa::kColourGray, 1, 0}, 2, {{0, 1}}, -1, 7, -1},
      {"colour kind 0", {0, 0, 0}, 2, {{0, 1}}, -1, 6, -1},
  };
  int n = 0;
  for (const Case& c : cases)
    EXPECT_EQ(write("e" + std::to_string(n++) + ".bmp", c.settings, c.width, c.rows, c.rowBytes, c.frameWidth), c.code) << c.what;
}

TEST_F(BmpWrite, WritesOneFrameAndKeepsNoFileUnwritten) {
  const std::string path = dir_.file("one.bmp");
  std::unique_ptr<Tessa::WriteImageFileInterface> writer(codec_.createWriter());
  EXPECT_FALSE(writer->setFileSpecifier(FileSpecifier(Tessa::StringBuffer::fromText(path), 1)));
  ASSERT_TRUE(writer->setFileSpecifier(FileSpecifier::forPath(path)));
  std::unique_ptr<Tessa::WriteImageFileFrameInterface> frame(writer->createFrame());
  frame->setSize(1, 1);
  frame->setColourKind(Tessa::kColourRgb);
  MemoryRowIterator rows(1, {Bytes(4, 7)});
  writer->writeFrame(*frame, rows);
  // The format holds one image, so a second frame is refused with code 5; the file from the first
  // must survive the writer's end.
  EXPECT_EQ(TessaTest::thrownCode([&] { writer->writeFrame(*frame, rows); }), 5);
  writer.reset();
  EXPECT_TRUE(std::filesystem::exists(path));

  // An existing file is never opened over; an unwritten one is removed.
  writer.reset(codec_.createWriter());
  EXPECT_FALSE(writer->setFileSpecifier(FileSpecifier::forPath(path)));
  // Still the 54 header bytes and one pixel padded to 4, so the refused writer did not touch the
  // file.
  EXPECT_EQ(readBytes(path).size(), 58u);
  const std::string unwritten = dir_.file("unwritten.bmp");
  writer.reset(codec_.createWriter());
  ASSERT_TRUE(writer->setFileSpecifier(FileSpecifier::forPath(unwritten)));
  // The file is created as soon as the writer accepts the name, before any frame; the writer
  // removes it again if none was written.
  EXPECT_TRUE(std::filesystem::exists(unwritten));
  writer.reset();
  EXPECT_FALSE(std::filesystem::exists(unwritten));
  EXPECT_FALSE(codec_.canCreateFile(FileSpecifier::forPath(path)));
  EXPECT_TRUE(codec_.canCreateFile(FileSpecifier::forPath(unwritten)));
  EXPECT_FALSE(std::filesystem::exists(unwritten));
}

TEST_F(BmpWrite, StoresTheDensity) {
  const std::string path = dir_.file("d.bmp");
  std::unique_ptr<Tessa::WriteImageFileInterface> writer(codec_.createWriter());
  ASSERT_TRUE(writer->setFileSpecifier(FileSpecifier::forPath(path)));
  std::unique_ptr<Tessa::WriteImageFileFrameInterface> frame(writer->createFrame());
  frame->setSize(1, 1);
  frame->setColourKind(Tessa::kColourRgb);
  // Given per centimetre and stored per metre: 28.35 becomes 2835, and 11.811 becomes 1181.1,
  // stored as 1181. The two refused properties that follow must not disturb these values.
  EXPECT_TRUE(frame->addProperty(BmpDensityProperty(28.35, 11.811)));
  EXPECT_FALSE(frame->addProperty(BmpDensityProperty(-1, 1)));
  EXPECT_FALSE(frame->addProperty(Tessa::FormatCodecDensity(Tessa::StringBuffer(), Tessa::StringBuffer(), 1, 1, 1)));
  MemoryRowIterator rows(1, {Bytes(4, 7)});
  writer->writeFrame(*frame, rows);
  const Bytes file = readBytes(path);
  EXPECT_EQ(Tessa::le32(file.data() + 38), 2835u);
  EXPECT_EQ(Tessa::le32(file.data() + 42), 1181u);
}

TEST_F(BmpWrite, CanWriteKnowsTheFormatsLimits) {
  const Tessa::Rgba entries[16] = {};
  struct Case {
    const char* what;
    std::unique_ptr<Tessa::DataModel> model;
    int32_t width, height;
    bool expected;
  };
  // The bitonal image of 65536 squared needs 8192 bytes a row, 512 MiB in all, and fits. At 24
  // bits, 40000 squared needs 4800000000 bytes, more than a 32-bit size field can hold. A 1-bit
  // palette is refused although a bitonal image is accepted.
  Case cases[] = {
      {"rgb 24", std::make_unique<Tessa::RgbModel>(24), 640, 480, true},
      {"rgb 32", std::make_unique<Tessa::RgbModel>(32), 1, 1, true},
      {"gray", std::make_unique<Tessa::RgbGrayModel>(), 1, 1, true},
      {"bitonal", std::make_unique<Tessa::BitonalModel>(), 65536, 65536, true},
      {"palette 4 bits", std::make_unique<Tessa::RgbPalettedModel>(4, 16, entries), 3, 3, true},
      {"palette 1 bit", std::make_unique<Tessa::RgbPalettedModel>(1, 2, entries), 3, 3, false},
      {"width 0", std::make_unique<Tessa::RgbModel>(24), 0, 1, false},
      {"width 2^31 - 1", std::make_unique<Tessa::BitonalModel>(), INT32_MAX, 1, false},
      {"file past 4 GiB", std::make_unique<Tessa::RgbModel>(24), 40000, 40000, false},
      {"plain data", std::make_unique<Tessa::DataModel>(1, Tessa::kDataType16Bit, 16), 1, 1, false},
  };
  for (const Case& c : cases) EXPECT_EQ(codec_.canWrite(*c.model, c.width, c.height), c.expected) << c.what;
}

}  // namespace
