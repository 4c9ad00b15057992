// Writing PCX files and reading them back.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "../../support/test_session.h"
#include "../bmp/codec_test_support.h"
#include "tessa/codec/file_reader.h"
#include "tessa/codecs/pcx/pcx_format_codec.h"
#include "tessa/codecs/pcx/pcx_properties.h"
#include "tessa/codecs/pcx/pcx_writer.h"
#include "tessa/model/data_model.h"

using namespace CodecTest;
using Tessa::FileSpecifier;

namespace {

// Shares one temporary directory and one codec among the writes of a test, so what write() stores
// can be reopened by name with readBack().
class PcxWrite : public ::testing::Test {
 protected:
  // Writes rows of `width` pixels; answers the exception code (-1 for none).
  int32_t write(const std::string& name, int32_t kind, int32_t width, const std::vector<Bytes>& rows,
                int32_t paletteCount = 0, int32_t rowBytes = -1) {
    std::unique_ptr<Tessa::WriteImageFileInterface> writer(codec_.createWriter());
    // Returns -3 when the path itself is refused, which keeps that apart from the exception codes
    // and from -1.
    if (!writer->setFileSpecifier(FileSpecifier::forPath(dir_.file(name)))) return -3;
    std::unique_ptr<Tessa::WriteImageFileFrameInterface> frame(writer->createFrame());
    // The setters run inside the guarded call too, so a refusal by setSize, setColourKind or the
    // palette calls is reported like one from writeFrame.
    return TessaTest::thrownCode([&] {
      frame->setSize(int32_t(rows.size()), width);
      frame->setColourKind(kind);
      if (paletteCount > 0) {
        std::vector<uint8_t> triples;
        // The channels differ on purpose: a table with equal red, green and blue ramps would be
        // read back as gray. Green wraps, so entry 100 gets 300 - 256 = 44.
        for (int i = 0; i < paletteCount; ++i) triples.insert(triples.end(), {uint8_t(i), uint8_t(3 * i), 7});
        frame->setPaletteCount(paletteCount);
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
  PcxFormatCodec codec_;
};

TEST_F(PcxWrite, CodesRunsAndLaysOutTheFile) {
  // After the two bytes changed below, 68 fives remain. A run holds at most 63, so they are coded
  // as 0xFF 5 (192 + 63) and 0xC5 5 (192 + 5).
  Bytes row(70, 5);
  row[0] = 200;  // a single byte of 192 or more is a run of one
  row[1] = 7;
  ASSERT_EQ(write("a.pcx", Tessa::kColourGray, 70, {row}), -1);
  const Bytes file = readBytes(dir_.file("a.pcx"));
  EXPECT_EQ(file[0], 10);
  EXPECT_EQ(file[1], 5);
  EXPECT_EQ(file[3], 8);
  // The header holds the last column, 70 - 1.
  EXPECT_EQ(Tessa::le16(file.data() + 8), 69);
  EXPECT_EQ(Tessa::le16(file.data() + 66), 70);
  EXPECT_EQ(Bytes(file.begin() + 128, file.begin() + 136), Bytes({0xC1, 200, 7, 0xFF, 5, 0xC5, 5, 12}));
  // Header, seven coded bytes, the marker 12 and 256 entries of three bytes. The table therefore
  // starts at offset 136.
  ASSERT_EQ(file.size(), 128u + 7 + 1 + 768);
  EXPECT_EQ(file[136 + 3 * 9], 9);  // the gray table
}

TEST_F(PcxWrite, EveryKindReadsBackIdentical) {
  struct Case {
    const char* what;
    int32_t kind, paletteCount;
  };
  const Case cases[] = {
      {"bitonal", Tessa::kColourBitonal, 0},
      {"gray", Tessa::kColourGray, 0},
      {"palette", Tessa::kColourPalette, 256},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Widths 1, 7 and 9 leave unused bits in the last byte of a bitonal row, and 130 gives rows
    // longer than a single run can cover.
    for (int32_t width : {1, 7, 9, 130}) {
      std::vector<Bytes> rows;
      for (int r = 0; r < 4; ++r) {
        Bytes row;
        if (c.kind == Tessa::kColourBitonal) {
          for (int32_t x = 0; x < width; ++x) {
            if (x % 8 == 0) row.push_back(0);
            // The leftmost pixel is the highest bit. Padding bits stay 0, and as whole rows are
            // compared, the reader must return them as 0 too.
            if ((x + r) % 3 == 0) row.back() |= uint8_t(0x80 >> (x % 8));
          }
        } else {
          // Equal bytes come in groups of three, which makes short runs. Columns 15 to 17 of row 0
          // hold 200, so values of 192 and more are covered as well.
          for (int32_t x = 0; x < width; ++x) row.push_back(uint8_t(x / 3 * 40 + r));
        }
        rows.push_back(row);
      }
      // A new name for each file, because the writer refuses a path that already exists.
      const std::string name = std::to_string(n++) + ".pcx";
      ASSERT_EQ(write(name, c.kind, width, rows, c.paletteCount), -1) << c.what << " " << width;
      int32_t kind = 0;
      EXPECT_EQ(readBack(name, &kind), rows) << c.what << " " << width;
      EXPECT_EQ(kind, c.kind) << c.what << " " << width;
    }
  }
  // One pixel tall and wide.
  ASSERT_EQ(write("1x1.pcx", Tessa::kColourPalette, 1, {{9}}, 256), -1);
  EXPECT_EQ(readBack("1x1.pcx"), std::vector<Bytes>{Bytes({9})});
}

TEST_F(PcxWrite, RefusesWhatTheFormatCannotHold) {
  struct Case {
    const char* what;
    int32_t kind, width;
    std::vector<Bytes> rows;
    int32_t paletteCount, rowBytes, code;
  };
  // The last column gives the expected code. Width 65536 passes the size check, as its last column
  // is 65535, but gray then needs 65536 bytes per line, which the 16-bit field cannot hold; 65537
  // already fails as a size. The narrow case supplies 4 bytes for rows of 8 pixels.
  const Case cases[] = {
      {"RGB", Tessa::kColourRgb, 1, {Bytes(4, 0)}, 0, -1, 6},
      {"16 palette entries", Tessa::kColourPalette, 2, {{0, 1}}, 16, -1, 4},
      {"width 0", Tessa::kColourGray, 0, {{}}, 0, -1, 9},
      {"width 65537", Tessa::kColourGray, 65537, {{}}, 0, -1, 9},
      {"65536 bytes per line", Tessa::kColourGray, 65536, {Bytes(65536, 0)}, 0, -1, 4},
      {"rows too narrow", Tessa::kColourGray, 8, {Bytes(8, 0)}, 0, 4, 3},
      {"no rows", Tessa::kColourGray, 8, {}, 0, -1, 9},
  };
  int n = 0;
  for (const Case& c : cases)
    EXPECT_EQ(write("e" + std::to_string(n++) + ".pcx", c.kind, c.width, c.rows, c.paletteCount, c.rowBytes), c.code)
        << c.what;
  const Tessa::BitonalModel bitonal;
  const Tessa::RgbGrayModel gray;
  // A bitonal row of 65536 pixels takes only 8192 bytes, so it fits where a gray row of the same
  // width does not.
  EXPECT_TRUE(codec_.canWrite(bitonal, 65536, 65536));
  EXPECT_TRUE(codec_.canWrite(gray, 65535, 1));
  EXPECT_FALSE(codec_.canWrite(gray, 65536, 1));
  EXPECT_FALSE(codec_.canWrite(Tessa::RgbModel(24), 1, 1));
}

TEST_F(PcxWrite, WritesOneFrameWithItsDensity) {
  const std::string path = dir_.file("one.pcx");
  std::unique_ptr<Tessa::WriteImageFileInterface> writer(codec_.createWriter());
  ASSERT_TRUE(writer->setFileSpecifier(FileSpecifier::forPath(path)));
  std::unique_ptr<Tessa::WriteImageFileFrameInterface> frame(writer->createFrame());
  frame->setSize(1, 1);
  frame->setColourKind(Tessa::kColourBitonal);
  // A bitonal frame refuses 8 bits used.
  EXPECT_EQ(TessaTest::thrownCode([&] { frame->setBitsUsed(8); }), 7);
  PcxDensityProperty density(300, 300);
  density.setResolution(72.5, 72);  // not whole: ignored
  EXPECT_TRUE(frame->addProperty(density));
  MemoryRowIterator rows(1, {Bytes(1, 0x80)});
  writer->writeFrame(*frame, rows);
  // A writer takes one frame only; the second attempt must fail.
  EXPECT_EQ(TessaTest::thrownCode([&] { writer->writeFrame(*frame, rows); }), 5);
  writer.reset();
  const Bytes file = readBytes(path);
  // Still the 300 from the constructor, since the fractional resolution changed nothing.
  EXPECT_EQ(Tessa::le16(file.data() + 12), 300);
  // The black pixel is a clear bit, and so is the padding.
  EXPECT_EQ(Bytes(file.begin() + 128, file.begin() + 130), Bytes({0x00, 12}));
  // Entry 0 is black and entry 1 white, which agrees with the black pixel being stored as a clear
  // bit.
  EXPECT_EQ(Bytes(file.begin() + 16, file.begin() + 22), Bytes({0, 0, 0, 255, 255, 255}));

  writer.reset(codec_.createWriter());
  // The file written above exists, so the new writer must refuse its path.
  EXPECT_FALSE(writer->setFileSpecifier(FileSpecifier::forPath(path)));
  const std::string unwritten = dir_.file("unwritten.pcx");
  ASSERT_TRUE(writer->setFileSpecifier(FileSpecifier::forPath(unwritten)));
  // Choosing a path and then dropping the writer without a frame must leave nothing on disk.
  writer.reset();
  EXPECT_FALSE(std::filesystem::exists(unwritten));
}

}  // namespace
