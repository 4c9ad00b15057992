// GIF decoding of builder-made files: tables, frames, interlacing and
// damage.

#include <gtest/gtest.h>

#include <memory>

#include "../../support/test_session.h"
#include "gif_builder.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/codecs/gif/gif_codec.h"
#include "tessa/model/data_model.h"
#include "tessa/rows/data_buffer.h"

using GifTest::Bytes;
using GifTest::GifFile;

namespace {

// Bytes step by 7 from the seed and wrap at 256, so neighbouring triples differ and another seed
// gives another table. table(4) runs from 1 to 78.
Bytes table(size_t entries, uint8_t seed = 1) {
  Bytes t(3 * entries);
  for (size_t i = 0; i < t.size(); ++i) t[i] = uint8_t(seed + 7 * i);
  return t;
}

// With modulo 4 the values run 3, 0, 1, 2, 3, 0. The modulo must keep them below
// 2^minimumCodeSize, or a pixel would read as a clear or end code.
Bytes ramp(size_t n, unsigned modulo = 256) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t((i * 5 + 3) % modulo);
  return b;
}

GifTest::Decoded decodeBytes(const TessaTest::TempDir& dir, const std::string& bytes) {
  const std::string path = dir.file("t.gif");
  TessaTest::writeFile(path, bytes);
  return GifTest::decode(path);
}

// The screen takes the image's size, so a test about differing sizes sets the screen fields
// afterwards.
GifFile oneImage(GifTest::GifImage image, Bytes global = table(4)) {
  GifFile f;
  f.screenWidth = image.width;
  f.screenHeight = image.height;
  f.globalTable = std::move(global);
  f.images.push_back(std::move(image));
  return f;
}

}  // namespace

TEST(GifDecode, UsesTheColourTableInUse) {
  TessaTest::TempDir dir;
  const Bytes px = ramp(6, 4);
  GifTest::Decoded d = decodeBytes(dir, oneImage(GifTest::literalImage(3, 2, px, false, 2)).bytes());
  ASSERT_EQ(d.frames, 1);
  EXPECT_EQ(d.palette, table(4));
  EXPECT_EQ(d.indices, px);

  // Both tables are present now: the file keeps its 4-entry global table, and the image's own 16
  // entries must win.
  GifTest::GifImage local = GifTest::literalImage(3, 2, px, false, 4);
  local.localTable = table(16, 9);
  d = decodeBytes(dir, oneImage(local).bytes());
  EXPECT_EQ(d.palette, table(16, 9));

  d = decodeBytes(dir, oneImage(GifTest::literalImage(3, 2, px), {}).bytes());
  ASSERT_EQ(d.palette.size(), 768u);  // no table: a gray ramp
  EXPECT_EQ(d.palette[3 * 200], 200);
  EXPECT_EQ(d.palette[3 * 200 + 2], 200);
}

TEST(GifDecode, ReadsTheFirstImageAfterSkippedBlocks) {
  TessaTest::TempDir dir;
  GifFile f = oneImage(GifTest::literalImage(2, 3, ramp(6)));
  // The screen and the second image differ in size from the first image, so a size taken from
  // either would fail the checks. The second image must not raise the frame count either.
  f.screenWidth = 40;
  f.screenHeight = 30;
  f.images.push_back(GifTest::literalImage(7, 7, ramp(49)));
  // A graphic control extension, a comment of two sub-blocks (one holding
  // a ',' byte) and a stray byte, before the image.
  f.beforeImages = std::string("!\xF9\x04\x01\x00\x00\x02\x00", 8) + std::string("!\xFE\x02,,\x01x\x00", 8) + "\x07";
  const GifTest::Decoded d = decodeBytes(dir, f.bytes());
  ASSERT_EQ(d.frames, 1);
  EXPECT_EQ(d.width, 2);
  EXPECT_EQ(d.height, 3);
  EXPECT_EQ(d.indices, ramp(6));
}

TEST(GifDecode, PlacesInterlacedRowsInPictureOrder) {
  TessaTest::TempDir dir;
  // The heights cover passes with no rows: 1 fills just the first pass, 3 leaves the second empty,
  // and 10 and 17 use all four.
  for (uint16_t height : {1, 3, 10, 17}) {
    const Bytes px = ramp(size_t(4) * height);
    const GifTest::Decoded d = decodeBytes(dir, oneImage(GifTest::literalImage(4, height, px, true)).bytes());
    EXPECT_TRUE(d.interlaced);
    EXPECT_EQ(d.indices, px) << "height " << height;
  }
}

TEST(GifDecode, DecodesCodeFormsAndRestartsPasses) {
  TessaTest::TempDir dir;
  // Minimum code size 2: clear 4, end 5. No leading clear code; code 6 is
  // the next free code (the previous string plus its own first pixel).
  GifTest::GifImage image;
  image.width = 5;
  image.height = 1;
  // Code 1 gives one pixel, 6 gives two and 2 gives one, so the end code comes after four of the
  // five pixels.
  image.data = GifTest::packCodes({{1, 3}, {6, 3}, {2, 3}, {5, 3}}, 2);
  const std::string path = dir.file("codes.gif");
  TessaTest::writeFile(path, oneImage(image).bytes());
  EXPECT_EQ(GifTest::decode(path).indices, (Bytes{1, 1, 1, 2, 255}));  // ends early: 255

  // Two passes of one iterator give the same rows.
  GifFormatCodec codec;
  std::unique_ptr<Tessa::ReadImageFileInterface> file(codec.openForRead(Tessa::FileSpecifier::forPath(path)));
  // Frame numbers start at 0, so asking for number 1 in a file with one image gives null.
  EXPECT_EQ(file->openFrame(1), nullptr);
  std::unique_ptr<Tessa::ReadImageFileFrameInterface> frame(file->openFrame(0));
  std::unique_ptr<Tessa::RowIteratorInterface> rows(frame->createRowIterator(Tessa::RgbModel()));
  Tessa::DataBuffer a(8), b(8);
  rows->start();
  rows->copyRow(a);
  rows->finish();
  // The second start() must begin decoding afresh; going on from the first pass would find the
  // data used up.
  rows->start();
  rows->copyRow(b);
  rows->finish();
  EXPECT_EQ(Bytes(a.data(), a.data() + 5), Bytes(b.data(), b.data() + 5));
  EXPECT_EQ(frame->colourKind(), Tessa::kColourPalette);
  EXPECT_EQ(frame->bitsPerPixel(), 8);
  EXPECT_EQ(frame->orientation(), 0);
}

TEST(GifDecode, GivesIndex255WhereTheDataIsDamaged) {
  TessaTest::TempDir dir;
  const Bytes px = ramp(12);
  const GifTest::GifImage good = GifTest::literalImage(4, 3, px);
  struct Case {
    const char* name;
    std::string data;
    size_t goodPixels;  // pixels before the damage
    bool restMissing;   // giflib tolerates some damage; then the rest is its guess
  };
  auto codes = GifTest::literalCodes(px, 8);
  // Index 0 is the leading clear code, so index 6 replaces the sixth pixel and five good ones come
  // before it. The next free code there is 262, which puts 300 past the table; 257 is the end
  // code.
  auto withCode = [&](size_t at, unsigned value) {
    auto c = codes;
    c[at].value = value;
    return GifTest::packCodes(c, 8);
  };
  // Keeps the code size, the block length and 8 data bytes, while the length byte promises 16.
  std::string cutBlock = good.data.substr(0, 10);  // a sub-block cut short, file ends
  std::string codeSize12 = good.data;
  // The first byte of the data is the minimum code size; the sub-blocks behind it stay as they
  // were.
  codeSize12[0] = 12;
  const Case cases[] = {
      {"code past the table", withCode(6, 300), 5, false},
      {"early end code", withCode(6, 257), 5, true},
      {"missing sub-blocks", good.data.substr(0, 1), 0, true},
      {"minimum code size 12", codeSize12, 0, true},
      {"minimum code size 0", std::string("\x00\x01\x00\x00", 4), 0, true},
  };
  for (const Case& c : cases) {
    GifTest::GifImage image = good;
    image.data = c.data;
    for (bool interlaced : {false, true}) {
      // The codes are not reordered for the interlaced round, which checks just that a frame of
      // full size still comes out.
      image.interlaced = interlaced;
      const GifTest::Decoded d = decodeBytes(dir, oneImage(image).bytes());
      ASSERT_EQ(d.frames, 1) << c.name;
      ASSERT_EQ(d.indices.size(), px.size()) << c.name;
      // Interlaced rows arrive out of order, so compare what the stream held.
      if (interlaced) continue;
      Bytes expected = px;
      // Where the rest is not 255, the decoder's own output is copied in, so just the pixels
      // before the damage are compared.
      for (size_t i = c.goodPixels; i < expected.size(); ++i) expected[i] = c.restMissing ? 255 : d.indices[i];
      EXPECT_EQ(d.indices, expected) << c.name;
    }
  }
  GifFile cut = oneImage(good);
  cut.images[0].data = cutBlock;
  cut.trailer = false;
  const GifTest::Decoded d = decodeBytes(dir, cut.bytes());
  ASSERT_EQ(d.frames, 1);
  // The 8 bytes left hold 64 bits, or seven 9-bit codes: the clear code and six pixels. The last
  // of the twelve pixels therefore has no data and must be the filler.
  EXPECT_EQ(d.indices.back(), 255);
}

TEST(GifDecode, HasNoFrameWithoutAnImage) {
  TessaTest::TempDir dir;
  GifFile trailerOnly = oneImage(GifTest::literalImage(1, 1, {0}));
  trailerOnly.images.clear();
  GifFile endsInExtension = trailerOnly;
  // The comment's sub-block announces 16 bytes, but the file ends after 5.
  endsInExtension.beforeImages = std::string("!\xFE\x10short", 8);
  endsInExtension.trailer = false;
  GifFile cutDescriptor = trailerOnly;
  cutDescriptor.beforeImages = ",\x00\x00";
  cutDescriptor.trailer = false;
  GifFile zeroWidth = oneImage(GifTest::literalImage(0, 3, {}));
  GifFile hugeInterlaced = oneImage(GifTest::literalImage(1, 1, {0}, true));
  // The same size in plain row order does open, as the next test shows; with interlacing it must
  // be refused. Rows that arrive out of picture order would take about 4.3 billion bytes to hold
  // in full.
  hugeInterlaced.images[0].width = hugeInterlaced.images[0].height = 65535;
  for (const GifFile& f : {trailerOnly, endsInExtension, cutDescriptor, zeroWidth, hugeInterlaced})
    EXPECT_EQ(decodeBytes(dir, f.bytes()).frames, 0);
  // The signature alone, with no screen size behind it, must also give a count of 0 and not an
  // error.
  EXPECT_EQ(decodeBytes(dir, "GIF89a").frames, 0);
}

TEST(GifDecode, SurvivesHugeSizesInTinyFiles) {
  TessaTest::TempDir dir;
  GifFile f = oneImage(GifTest::literalImage(1, 1, {3}));
  // The size fields claim 65535 by 65535 while the data still holds one pixel, so everything after
  // that pixel must come out as 255.
  f.images[0].width = f.images[0].height = 65535;
  const std::string path = dir.file("huge.gif");
  TessaTest::writeFile(path, f.bytes());
  GifFormatCodec codec;
  std::unique_ptr<Tessa::ReadImageFileInterface> file(codec.openForRead(Tessa::FileSpecifier::forPath(path)));
  std::unique_ptr<Tessa::ReadImageFileFrameInterface> frame(file->openFrame(0));
  ASSERT_TRUE(frame);
  std::unique_ptr<Tessa::RowIteratorInterface> rows(frame->createRowIterator(Tessa::RgbModel()));
  // One row buffer is enough, because the test visits just the first 101 rows and never asks for
  // the whole picture.
  Tessa::DataBuffer row(rows->rowBytes());
  rows->start();
  rows->copyRow(row);
  EXPECT_EQ(row.data()[0], 3);
  EXPECT_EQ(row.data()[1], 255);
  // Moves on 100 rows without copying them; skipped rows must not upset the row copied next.
  for (int r = 0; r < 100; ++r) rows->next();
  rows->copyRow(row);
  EXPECT_EQ(row.data()[500], 255);
  rows->finish();
}

TEST(GifCodec, IdentifiesBySignature) {
  TessaTest::TempDir dir;
  GifFormatCodec codec;
  struct Case {
    std::string bytes;
    // The six signature bytes alone are enough to be recognised, either version is accepted, and a
    // file shorter than the signature is turned down without an error.
    Tessa::IdentifyResult expected;
  } cases[] = {{"GIF89a", Tessa::kReadable}, {"GIF87a....", Tessa::kReadable},
               {"GIF88a....", Tessa::kNotRecognized}, {"GIF8", Tessa::kNotRecognized}};
  for (const Case& c : cases) {
    TessaTest::writeFile(dir.file("i.gif"), c.bytes);
    EXPECT_EQ(codec.identify(Tessa::FileSpecifier::forPath(dir.file("i.gif")), nullptr), c.expected) << c.bytes;
  }
  EXPECT_EQ(codec.capabilities(), 0x01);
  // The codec only reads: it refuses to create a file, and its writer is null, so callers must
  // test for that.
  EXPECT_FALSE(codec.canCreateFile(Tessa::FileSpecifier::forPath(dir.file("new.gif"))));
  EXPECT_EQ(codec.createWriter(), nullptr);
}
