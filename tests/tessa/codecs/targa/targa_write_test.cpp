// Writing Targa files, and reading them back.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "../../support/test_session.h"
#include "targa_builder.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/codec/write_interfaces.h"
#include "tessa/codecs/targa/targa_codec.h"
#include "tessa/model/data_model.h"
#include "tessa/rows/data_buffer.h"

using Bytes = std::vector<uint8_t>;

namespace {


std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Tells whether the file can be opened for reading.
bool exists(const std::string& path) { return std::ifstream(path).good(); }

// Member order matters: the file is made from the codec and the frame from the file, and
// destruction runs the other way. Tests end the writer's scope before they look at the file on
// disk.
struct Writer {
  TargaFormatCodec codec;
  std::unique_ptr<Tessa::WriteImageFileInterface> file{codec.createWriter()};
  std::unique_ptr<Tessa::WriteImageFileFrameInterface> frame{file->createFrame()};
  Writer(const std::string& path, int32_t kind, int32_t height, int32_t width) {
    // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be used in a
    // constructor.
    EXPECT_TRUE(file->setFileSpecifier(Tessa::FileSpecifier::forPath(path)));
    frame->setSize(height, width);
    frame->setColourKind(kind);
  }
};

}  // namespace

TEST(TargaWrite, WritesRgbBottomUpWithFooter) {
  TessaTest::TempDir dir;
  const std::string path = dir.file("rgb.tga");
  {
    Writer w(path, Tessa::kColourRgb, 2, 3);
    w.frame->setBitsUsed(32);  // accepted; still written with 24 bits
    Bytes px(24, 7);  // pixel i is (10i, 10i + 1, 10i + 2), alpha 7
    for (int i = 0; i < 6; ++i)
      for (int c = 0; c < 3; ++c) px[4 * i + c] = uint8_t(10 * i + c);
    TargaTest::MemoryRows rows(2, 3, 4, px);
    w.file->writeFrame(*w.frame, rows);
  }
  const std::string bytes = slurp(path);
  // 18 header bytes, 6 pixels of 3 bytes and the 26-byte footer.
  ASSERT_EQ(bytes.size(), 62u);
  EXPECT_EQ(bytes[16], 24);
  EXPECT_EQ(bytes[17], 0);
  // The bottom row starts with pixel 3, which is (30, 31, 32), stored as 32, 31, 30.
  EXPECT_EQ(bytes.substr(18, 3), std::string("\x20\x1F\x1E", 3));  // bottom row first, BGR
  // The explicit length takes in the closing zero byte.
  EXPECT_EQ(bytes.substr(bytes.size() - 18), std::string("TRUEVISION-XFILE.\0", 18));
  const TargaTest::Decoded d = TargaTest::decode(path);
  EXPECT_EQ(d.orientation, 2);
  EXPECT_EQ(TargaTest::rgba(d).size(), 24u);
  EXPECT_EQ(TargaTest::rgba(d)[0 * 4 + 1], 1);
  // Blue of the last pixel: 10 * 5 + 2.
  EXPECT_EQ(TargaTest::rgba(d)[5 * 4 + 2], 52);
}

TEST(TargaWrite, WritesGrayAndPaletteFrames) {
  TessaTest::TempDir dir;
  const std::string grayPath = dir.file("gray.tga"), palettePath = dir.file("palette.tga");
  {
    Writer w(grayPath, Tessa::kColourGray, 1, 1);
    TargaTest::MemoryRows rows(1, 1, 1, {0x80});
    w.file->writeFrame(*w.frame, rows);
  }
  // 18 + 1 + 26: a gray file has no map.
  EXPECT_EQ(slurp(grayPath).size(), 45u);
  EXPECT_EQ(TargaTest::decode(grayPath).pixels, Bytes{0x80});
  {
    Writer w(palettePath, Tessa::kColourPalette, 1, 2);
    w.frame->setPaletteCount(2);
    const uint8_t triples[] = {1, 2, 3, 4, 5, 6};
    w.frame->setPalette(triples);
    TargaTest::MemoryRows rows(1, 2, 1, {1, 0});
    w.file->writeFrame(*w.frame, rows);
  }
  const std::string bytes = slurp(palettePath);
  // The map is written with all 256 entries of 3 bytes, although the frame has two.
  ASSERT_EQ(bytes.size(), 18u + 768 + 2 + 26);
  EXPECT_EQ(bytes.substr(18, 6), std::string("\x03\x02\x01\x06\x05\x04", 6));
  // The 254 unused entries are zero: 254 * 3 = 762.
  EXPECT_EQ(bytes.substr(24, 762), std::string(762, '\0'));
  EXPECT_EQ(TargaTest::rgba(TargaTest::decode(palettePath)), (Bytes{4, 5, 6, 255, 1, 2, 3, 255}));
}

TEST(TargaWrite, RefusesWhatItCannotWrite) {
  TessaTest::TempDir dir;
  auto code = [](auto f) { return TessaTest::thrownCode<Tessa::FormatCodecException>(f); };
  {
    Writer w(dir.file("a.tga"), Tessa::kColourRgb, 2, 2);
    EXPECT_EQ(code([&] { w.frame->setColourKind(4); }), 6);
    // Sets the kind again after the refused one, so that the checks below start from a known
    // state.
    w.frame->setColourKind(Tessa::kColourRgb);
    EXPECT_EQ(code([&] { w.frame->setBitsPerPixel(24); }), 7);
    EXPECT_EQ(code([&] { w.frame->setBitsUsed(8); }), 7);
    // Each of the next three row sources breaks one condition: no rows at all, a width of 3
    // against the frame's 2, and one byte a pixel where RGB needs four.
    TargaTest::MemoryRows empty(0, 2, 4, {});
    EXPECT_EQ(code([&] { w.file->writeFrame(*w.frame, empty); }), 2);
    TargaTest::MemoryRows wrongSize(2, 3, 4, Bytes(24));
    EXPECT_EQ(code([&] { w.file->writeFrame(*w.frame, wrongSize); }), 2);
    TargaTest::MemoryRows grayRows(2, 2, 1, Bytes(4));  // too narrow for RGB pixels
    EXPECT_EQ(code([&] { w.file->writeFrame(*w.frame, grayRows); }), 2);
    TargaTest::MemoryRows good(2, 2, 4, Bytes(16));
    // Succeeds after three refused writes, so a refusal must leave the writer usable.
    w.file->writeFrame(*w.frame, good);
    // A Targa file holds one image, so a second frame is refused, even with rows that were just
    // accepted.
    EXPECT_EQ(code([&] { w.file->writeFrame(*w.frame, good); }), 5);
  }
  EXPECT_TRUE(exists(dir.file("a.tga")));
  {
    TargaFormatCodec codec;
    std::unique_ptr<Tessa::WriteImageFileInterface> file(codec.createWriter());
    std::unique_ptr<Tessa::WriteImageFileFrameInterface> frame(file->createFrame());
    // The block above left a.tga on disk, and an existing file is not overwritten.
    EXPECT_FALSE(file->setFileSpecifier(Tessa::FileSpecifier::forPath(dir.file("a.tga"))));  // exists
    EXPECT_FALSE(file->setFileSpecifier(Tessa::FileSpecifier()));
    // The same object still takes a good path after two refused ones.
    ASSERT_TRUE(file->setFileSpecifier(Tessa::FileSpecifier::forPath(dir.file("b.tga"))));
    TargaTest::MemoryRows rows(1, 1, 4, Bytes(4));
    EXPECT_EQ(code([&] { file->writeFrame(*frame, rows); }), 4);  // no kind chosen
  }
  EXPECT_FALSE(exists(dir.file("b.tga"))) << "an unwritten file is removed";
}

TEST(TargaWrite, RemovesTheFileWhenRowsFail) {
  TessaTest::TempDir dir;
  // Supplies two rows but throws when the writer moves on with next(), which makes the failure
  // come from the row source in the middle of a write.
  class FailingRows : public TargaTest::MemoryRows {
   public:
    FailingRows() : MemoryRows(2, 1, 1, Bytes(2)) {}
    bool next() override {
      // Thrown as a pointer, so a handler must catch the pointer type.
      throw new Tessa::FormatCodecException(Tessa::kCorruptImage, Tessa::ExceptionText::kCorruptImage);
    }
  } rows;
  {
    Writer w(dir.file("c.tga"), Tessa::kColourGray, 2, 1);
    // The row source's own code has to come through writeFrame unchanged.
    EXPECT_EQ(TessaTest::thrownCode([&] { w.file->writeFrame(*w.frame, rows); }), Tessa::kCorruptImage);
  }
  EXPECT_FALSE(exists(dir.file("c.tga")));
}

TEST(TargaWrite, AnswersWhatItCanWrite) {
  TargaFormatCodec codec;
  // 65534 is the largest size accepted here and 65535 is refused, although the header field could
  // hold it and the reader opens such files.
  EXPECT_TRUE(codec.canWrite(Tessa::RgbModel(), 65534, 1));
  EXPECT_FALSE(codec.canWrite(Tessa::RgbModel(), 65535, 1));
  // A zero size is refused as well.
  EXPECT_FALSE(codec.canWrite(Tessa::RgbModel(), 1, 0));
  EXPECT_TRUE(codec.canWrite(Tessa::RgbGrayModel(), 5, 5));
  EXPECT_FALSE(codec.canWrite(Tessa::DataModel(Tessa::kSampleUnsigned, Tessa::kDataType8Bit, 8), 5, 5));
  EXPECT_EQ(codec.capabilities(), 0x11);
  // Targa files without the footer carry no signature, so they can only be told by whether their
  // header fields make sense.
  EXPECT_TRUE(codec.hasWeakSignature());
}
