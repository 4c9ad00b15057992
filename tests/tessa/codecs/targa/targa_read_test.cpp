// Targa identification and decoding of builder-made files.

#include <gtest/gtest.h>

#include <memory>

#include "../../support/test_session.h"
#include "targa_builder.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/codecs/targa/targa_codec.h"
#include "tessa/model/data_model.h"
#include "tessa/rows/data_buffer.h"

using TargaTest::TgaFile;
using Bytes = std::vector<uint8_t>;

namespace {

// Built from two chars rather than a C string, so a zero byte is kept: 0x7C00 gives 00 7C.
std::string s16(unsigned v) { return {char(v & 0xFF), char(v >> 8)}; }

// The defaults left in place matter: type 2 (raw true colour), no footer, and descriptor 0, which
// means rows are stored bottom first.
TgaFile truecolour(uint8_t depth, uint16_t w, uint16_t h, std::string pixels) {
  TgaFile f;
  f.depth = depth;
  f.width = w;
  f.height = h;
  f.pixels = std::move(pixels);
  return f;
}

// One row with one index byte a pixel. The length is passed apart from the map bytes, so a test
// can claim more entries than it stores.
TgaFile palette8(std::string map, uint16_t length, uint8_t entryBits, std::string pixels) {
  TgaFile f;
  f.imageType = 1;
  f.mapType = 1;
  f.mapLength = length;
  f.entryBits = entryBits;
  f.depth = 8;
  f.map = std::move(map);
  f.pixels = std::move(pixels);
  // Read from f.pixels, since the parameter has been moved from by now.
  f.width = static_cast<uint16_t>(f.pixels.size());
  return f;
}

Tessa::IdentifyResult identify(const TessaTest::TempDir& dir, const std::string& bytes) {
  const std::string path = dir.file("id.tga");
  TessaTest::writeFile(path, bytes);
  return TargaFormatCodec().identify(Tessa::FileSpecifier::forPath(path), nullptr);
}

TargaTest::Decoded decodeBytes(const TessaTest::TempDir& dir, const std::string& bytes) {
  const std::string path = dir.file("d.tga");
  TessaTest::writeFile(path, bytes);
  return TargaTest::decode(path);
}

}  // namespace

TEST(TargaIdentify, AnswersByLayout) {
  TessaTest::TempDir dir;
  struct Case {
    const char* name;
    TgaFile file;
    Tessa::IdentifyResult expected;
  };
  // Takes the file by value, so each change works on a copy and the base stays as it was.
  auto with = [](TgaFile f, auto change) {
    change(f);
    return f;
  };
  const TgaFile rgb = truecolour(24, 1, 1, "abc");
  const TgaFile signed24 = with(rgb, [](TgaFile& f) { f.footer = true; });
  // The footer changes the expected answer for bad headers. Without it, a zero width or an
  // impossible depth means the file is not recognized, even if an interleave bit is set too. With
  // it, the file is known to be Targa, so a zero height or a missing map makes it an unsupported
  // variant. Some layouts that are merely not decoded, such as a map of 300 entries, are
  // unsupported even without a footer.
  const Case cases[] = {
      {"true colour 24", rgb, Tessa::kReadable},
      {"true colour 16", truecolour(16, 1, 1, "ab"), Tessa::kReadable},
      {"true colour 15", truecolour(15, 1, 1, "ab"), Tessa::kReadable},
      {"true colour 32", truecolour(32, 1, 1, "abcd"), Tessa::kReadable},
      {"gray", with(rgb, [](TgaFile& f) { f.imageType = 3; f.depth = 8; }), Tessa::kReadable},
      {"palette", palette8("abc", 1, 24, std::string(1, '\0')), Tessa::kReadable},
      {"interleaved", with(rgb, [](TgaFile& f) { f.descriptor = 0x40; }), Tessa::kUnsupportedVariant},
      {"interleaved and zero width", with(rgb, [](TgaFile& f) { f.descriptor = 0x40; f.width = 0; }),
       Tessa::kNotRecognized},
      {"15-bit map entries", palette8("ab", 1, 15, std::string(1, '\0')), Tessa::kNotRecognized},
      {"true colour of 8 bits", truecolour(8, 1, 1, "a"), Tessa::kNotRecognized},
      {"map of 300", palette8(std::string(900, 'm'), 300, 24, std::string(1, '\0')), Tessa::kUnsupportedVariant},
      {"8-bit map entries", palette8("a", 1, 8, std::string(1, '\0')), Tessa::kUnsupportedVariant},
      {"true colour of 39 bits", truecolour(39, 1, 1, "abcd"), Tessa::kUnsupportedVariant},
      {"map type 2", with(rgb, [](TgaFile& f) { f.mapType = 2; }), Tessa::kNotRecognized},
      {"signature, type 0", with(signed24, [](TgaFile& f) { f.imageType = 0; }), Tessa::kUnsupportedVariant},
      {"signature, gray of 16 bits",
       with(signed24, [](TgaFile& f) { f.imageType = 3; f.depth = 16; }), Tessa::kUnsupportedVariant},
      {"signature, zero height", with(signed24, [](TgaFile& f) { f.height = 0; }), Tessa::kUnsupportedVariant},
      {"signature, interleaved", with(signed24, [](TgaFile& f) { f.descriptor = 0x80; }),
       Tessa::kUnsupportedVariant},
      {"signature, palette without map",
       with(signed24, [](TgaFile& f) { f.imageType = 1; f.depth = 8; f.mapLength = 4; }),
       Tessa::kUnsupportedVariant},
  };
  for (const Case& c : cases) EXPECT_EQ(identify(dir, c.file.bytes()), c.expected) << c.name;

  EXPECT_EQ(identify(dir, "Hello, this is a plain text file\nwith lines\n"), Tessa::kNotRecognized);
  // The header takes 18 bytes, so this is one short.
  EXPECT_EQ(identify(dir, rgb.bytes().substr(0, 17)), Tessa::kNotRecognized);
  EXPECT_EQ(TargaFormatCodec().identify(Tessa::FileSpecifier(), nullptr), Tessa::kNotRecognized);
}

TEST(TargaDecode, DeliversPixelsOfEveryDepth) {
  TessaTest::TempDir dir;
  struct Case {
    const char* name;
    TgaFile file;
    Bytes expected;  // upright RGBA
  };
  // A set high bit marks a run, and the low seven bits hold the count less one: 0x83 is 3 + 1 = 4
  // pixels. Colours are stored blue first, so 0A 14 1E becomes 30, 20, 10.
  TgaFile rle24 = truecolour(24, 4, 1, "\x83\x0A\x14\x1E");
  rle24.imageType = 10;
  // The length is given because the 0x00 packet byte would otherwise end the string.
  TgaFile acrossRows = truecolour(24, 3, 2, std::string("\x84\x01\x02\x03\x00\x04\x05\x06", 8));
  acrossRows.imageType = 10;  // a run of 5 pixels, then a raw pixel: reaches into row 2
  // Entry 0 has only the five red bits set and entry 1 only the green ones; the pixels use 1, then
  // 0, so green comes first.
  TgaFile map16 = palette8(s16(0x7C00) + s16(0x03E0), 2, 16, std::string("\x01\x00", 2));
  // The map's only entry stands for index 16. Pixel 0 lies below the first entry and is expected
  // black.
  TgaFile fromIndex16 = palette8("\x01\x02\x03", 1, 24, std::string("\x10\x00", 2));
  fromIndex16.firstEntry = 16;
  TgaFile gray = truecolour(8, 2, 1, "\x10\xF0");
  gray.imageType = 11;
  // Replaces the raw pixels above, as type 11 is run-length gray.
  gray.pixels = "\x81\x10";  // a run of two gray 0x10
  // Same bytes as the bottom-up case; only descriptor bit 0x20 turns the rows round.
  TgaFile topDown = truecolour(24, 1, 2, "\x01\x01\x01\x02\x02\x02");
  topDown.descriptor = 0x20;
  TgaFile rightToLeft = truecolour(24, 2, 1, "\x01\x01\x01\x02\x02\x02");
  // Bit 0x10 says columns run right to left.
  rightToLeft.descriptor = 0x10;
  // Five-bit samples are scaled to the full range: 31 gives 255 and 1 gives 8, so 0x0421 is 8, 8,
  // 8. In 0xFC00 the top bit is no colour, leaving pure red. The cut file has four bytes for 2 x 2
  // pixels: one whole pixel, which lands bottom left because rows are stored bottom first, and a
  // single byte that makes no pixel. The rest is black and opaque.
  const Case cases[] = {
      {"run packet", rle24, {30, 20, 10, 255, 30, 20, 10, 255, 30, 20, 10, 255, 30, 20, 10, 255}},
      {"16-bit", truecolour(16, 2, 1, s16(0x7FFF) + s16(0x0421)), {255, 255, 255, 255, 8, 8, 8, 255}},
      {"15-bit", truecolour(15, 1, 1, s16(0xFC00)), {255, 0, 0, 255}},
      {"bottom-up rows", truecolour(24, 1, 2, "\x01\x01\x01\x02\x02\x02"), {2, 2, 2, 255, 1, 1, 1, 255}},
      {"top-down rows", topDown, {1, 1, 1, 255, 2, 2, 2, 255}},
      {"right to left", rightToLeft, {2, 2, 2, 255, 1, 1, 1, 255}},
      // Stored bottom row first: row 2 of the file holds the last two run
      // pixels and the raw one.
      {"packet across rows", acrossRows,
       {3, 2, 1, 255, 3, 2, 1, 255, 6, 5, 4, 255, 3, 2, 1, 255, 3, 2, 1, 255, 3, 2, 1, 255}},
      {"16-bit map", map16, {0, 255, 0, 255, 255, 0, 0, 255}},
      {"map from index 16", fromIndex16, {3, 2, 1, 255, 0, 0, 0, 255}},
      {"gray run", gray, {16, 16, 16, 255, 16, 16, 16, 255}},
      {"cut raw data", truecolour(24, 2, 2, "\x01\x02\x03\x04"), {0, 0, 0, 255, 0, 0, 0, 255, 3, 2, 1, 255, 0, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    const TargaTest::Decoded d = decodeBytes(dir, c.file.bytes());
    ASSERT_EQ(d.frames, 1) << c.name;
    EXPECT_EQ(TargaTest::rgba(d), c.expected) << c.name;
  }
}

TEST(TargaDecode, KeepsAlphaWhenTheFileSaysItIsAlpha) {
  TessaTest::TempDir dir;
  struct Case {
    const char* name;
    bool footer;
    int extensionType;
    uint8_t descriptor;
    // An extension area outranks the descriptor: type 4 keeps alpha although the descriptor counts
    // no attribute bits, and type 0 drops it although it counts 8. With no extension area the
    // descriptor's count decides. Colours stay 3, 2, 1 in each case, so premultiplied ones are not
    // divided back.
    uint8_t expectedAlpha;
  } cases[] = {
      {"premultiplied", true, 4, 0, 0x40},   {"alpha", true, 3, 8, 0x40},
      {"undefined", true, 0, 8, 255},        {"no extension, 8 bits", true, -1, 8, 0x40},
      {"first version, 8 bits", false, -1, 8, 0x40}, {"no attribute bits", false, -1, 0, 255},
  };
  for (const Case& c : cases) {
    TgaFile f = truecolour(32, 1, 1, "\x01\x02\x03\x40");
    f.imageType = 10;
    // 0x80 is a run of 0 + 1 = 1 pixel, so alpha is checked through the run-length path.
    f.pixels = "\x80\x01\x02\x03\x40";
    f.footer = c.footer;
    f.extensionType = c.extensionType;
    f.descriptor = c.descriptor;
    EXPECT_EQ(TargaTest::rgba(decodeBytes(dir, f.bytes())), (Bytes{3, 2, 1, c.expectedAlpha})) << c.name;
  }
}

TEST(TargaDecode, AnswersFrameFacts) {
  TessaTest::TempDir dir;
  TgaFile f = truecolour(16, 3, 2, std::string(12, '\0'));
  f.descriptor = 0x20;
  const std::string path = dir.file("f.tga");
  TessaTest::writeFile(path, f.bytes());
  // The codec is a temporary gone after this statement, so the open file has to work without it.
  std::unique_ptr<Tessa::ReadImageFileInterface> file(TargaFormatCodec().openForRead(Tessa::FileSpecifier::forPath(path)));
  ASSERT_EQ(file->numFrames(), 1);
  EXPECT_EQ(file->openFrame(1), nullptr);
  EXPECT_EQ(file->openFrame(-1), nullptr);
  std::unique_ptr<Tessa::ReadImageFileFrameInterface> frame(file->openFrame(0));
  int32_t h = 0, w = 0;
  frame->getDimensions(h, w);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(frame->colourKind(), Tessa::kColourRgb);
  // Rows come as four bytes a pixel, while the bit count covers colour only; neither follows the
  // 16 bits stored in the file.
  EXPECT_EQ(frame->dataType(), Tessa::kDataType32Bit);
  EXPECT_EQ(frame->bitsPerPixel(), 24);
  EXPECT_EQ(frame->orientation(), 0);
  EXPECT_EQ(frame->paletteCount(), 0);
  EXPECT_TRUE(frame->supportsAccess(0));
  EXPECT_FALSE(frame->supportsAccess(2));

  // A second pass gives the same rows again.
  std::unique_ptr<Tessa::RowIteratorInterface> rows(frame->createRowIterator(Tessa::RgbModel()));
  // Three pixels of four bytes.
  EXPECT_EQ(rows->rowBytes(), 12);
  EXPECT_EQ(TargaTest::decode(path).pixels, TargaTest::decode(path).pixels);
}

TEST(TargaDecode, GivesNoFrameForLayoutsItDoesNotDecode) {
  TessaTest::TempDir dir;
  TgaFile gray16 = truecolour(16, 4, 1, std::string(8, 'x'));
  gray16.imageType = 3;
  gray16.footer = true;
  // The header claims 256 entries of 3 bytes, 768 in all, but only 10 map bytes are there.
  TgaFile truncatedMap = palette8(std::string(10, 'm'), 256, 24, std::string(1, '\0'));
  for (const TgaFile& f : {gray16, truncatedMap}) EXPECT_EQ(decodeBytes(dir, f.bytes()).frames, 0);
  // Even an empty file opens to an object, one with no frames, since decode() uses it unchecked.
  EXPECT_EQ(decodeBytes(dir, "").frames, 0);
}

TEST(TargaDecode, SurvivesHugeSizesInTinyFiles) {
  TessaTest::TempDir dir;
  for (uint8_t type : {2, 10}) {
    // As 32-bit pixels this size would take about 17 GB, so the decoder must not reserve the whole
    // picture from the header. Read as type 10, the data is one run of 128 pixels; as type 2, one
    // pixel and a spare byte.
    TgaFile f = truecolour(32, 65535, 65535, "\xFF\x01\x02\x03\x04");
    f.imageType = type;
    const std::string path = dir.file("huge.tga");
    TessaTest::writeFile(path, f.bytes());
    std::unique_ptr<Tessa::ReadImageFileInterface> file(TargaFormatCodec().openForRead(Tessa::FileSpecifier::forPath(path)));
    std::unique_ptr<Tessa::ReadImageFileFrameInterface> frame(file->openFrame(0));
    ASSERT_TRUE(frame);
    std::unique_ptr<Tessa::RowIteratorInterface> rows(frame->createRowIterator(Tessa::RgbModel()));
    Tessa::DataBuffer row(rows->rowBytes());
    rows->start();
    // Three rows of 262,140 bytes are enough to get well past the data.
    for (int r = 0; r < 3; ++r) {
      rows->copyRow(row);
      rows->next();
    }
    rows->finish();
    // The buffer now holds the third row; this is the alpha byte of its pixel 1000.
    EXPECT_EQ(row.data()[4 * 1000 + 3], 255);  // past the data: black, opaque
  }
}
