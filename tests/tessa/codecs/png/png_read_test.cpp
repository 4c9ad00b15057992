/*
 * Checks PNG reading against files whose exact samples are known, because PngBuilder made them
 * without the codec. A test builds the bytes, writes them through PngSession or wraps them in a
 * MemoryStream, then reads them with identify(), the file descriptor, or the codec's own chain of
 * file, frame and row iterator. Broken files come from editing the finished bytes. Expected values
 * are worked out from the samples or taken from a sequential file with the same pixels.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "png_builder.h"
#include "png_test_support.h"
#include "tessa/codec/property_values.h"
#include "tessa/codecs/png/png_properties.h"
#include "tessa/descriptor/file_read_descriptor.h"
#include "tessa/model/data_model.h"
#include "tessa/session/exceptions.h"

using namespace PngTest;
using Tessa::FileSpecifier;
using Tessa::IdentifyResult;

namespace {

// A width x height image whose sample at (x, y, channel) is f(x, y, c).
template <class F>
PngBuilder image(uint32_t width, uint32_t height, uint8_t depth, uint8_t type, F f) {
  // The colour type has to be set before the loops, because channels() derives the samples per
  // pixel from it. Channels vary fastest, then x, which is the order the builder indexes as x *
  // channels + c.
  PngBuilder b;
  b.width = width;
  b.height = height;
  b.bitDepth = depth;
  b.colourType = type;
  for (uint32_t y = 0; y < height; ++y) {
    std::vector<uint32_t> row;
    for (uint32_t x = 0; x < width; ++x)
      for (int c = 0; c < b.channels(); ++c) row.push_back(f(x, y, c));
    b.rows.push_back(row);
  }
  return b;
}

std::string rgbPalette(int entries) {
  std::string p;
  // The values wrap modulo 256 in larger palettes: the blue of entry 15 is 450, stored as 194.
  for (int i = 0; i < entries; ++i) p += {char(i * 10), char(i * 20), char(i * 30)};
  return p;
}

std::vector<uint8_t> bytes(std::initializer_list<int> v) { return std::vector<uint8_t>(v.begin(), v.end()); }

}  // namespace

TEST(PngIdentify, TellsPngFilesVariantsAndOtherFilesApart) {
  PngSession s;
  const std::string good = image(2, 2, 8, 0, [](uint32_t, uint32_t, int) { return 7; }).bytes();
  PngBuilder filterOne = image(2, 2, 8, 0, [](uint32_t, uint32_t, int) { return 7; });
  filterOne.filter = 1;
  std::string badHeaderCrc = good;
  badHeaderCrc[29] ^= 0x55;  // the IHDR checksum
  // The signature takes 8 bytes, then the IHDR length and type 8 and its data 13, so offset 29 is
  // the first checksum byte. The XOR is sure to change it.
  struct Case {
    const char* name;
    std::string bytes;
    IdentifyResult expected;
  } cases[] = {
      {"readable", good, Tessa::kReadable},
      {"filter method 1", filterOne.bytes(), Tessa::kUnsupportedVariant},
      {"shorter than the signature", good.substr(0, 7), Tessa::kNotRecognized},
      {"signature only", good.substr(0, 8), Tessa::kNotRecognized},
      {"damaged header", badHeaderCrc, Tessa::kNotRecognized},
      {"another format", "GIF89a and more bytes than a signature", Tessa::kNotRecognized},
  };
  for (const Case& c : cases)
    EXPECT_EQ(s.codec.identify(FileSpecifier::forPath(s.write("f.png", c.bytes)), nullptr), c.expected)
        << c.name;
  // The content is the readable file from above; only the second argument differs, so the refusal
  // must come from the kind of specifier and not from the bytes.
  FileSpecifier otherKind(Tessa::StringBuffer::fromText(s.write("g.png", good)), 1);
  EXPECT_EQ(s.codec.identify(otherKind, nullptr), Tessa::kNotRecognized);
  EXPECT_EQ(s.codec.identify(FileSpecifier::forPath(s.file("missing.png")), nullptr), Tessa::kNotRecognized);
}

TEST(PngRead, DeliversEachVariantInItsDataModel) {
  PngSession s;
  struct Case {
    const char* name;
    PngBuilder png;
    int32_t kind;
    int32_t bitsUsed;
    std::vector<uint8_t> firstRow;
  };
  auto ramp = [](uint32_t x, uint32_t, int) { return x; };
  // The pixels are (1, 2, 3) and (9, 9, 9). The tRNS chunk holds the key as 16-bit samples even at
  // depth 8, and it matches the first pixel only.
  PngBuilder rgbKey = image(2, 1, 8, 2, [](uint32_t x, uint32_t, int c) { return x ? 9 : uint32_t(c + 1); });
  rgbKey.chunk("tRNS", be16(1) + be16(2) + be16(3));
  PngBuilder grayKey = image(4, 1, 2, 0, ramp);
  // The key is the raw 2-bit sample 2, which is delivered as 170. The expected row is the same as
  // without the chunk, so gray rows carry no alpha.
  grayKey.chunk("tRNS", be16(2));
  PngBuilder palette4 = image(3, 1, 4, 3, [](uint32_t x, uint32_t, int) { return 15 - x; });
  palette4.chunk("PLTE", rgbPalette(16));
  // In the bitonal case pixels 0 and 9 are black. Inverted, the first byte is 1000 0000 and the
  // second starts with 01; its six pad bits, zero in the file, arrive as ones, which gives 0x7F.
  // Two-bit gray is scaled by 85, so 3 becomes 255. Sixteen-bit samples keep their high byte,
  // 0xABCD giving 0xAB. RGB rows have four bytes per pixel even where the bits used are 24.
  Case cases[] = {
      {"gray 1 bit is bitonal, black delivered as 1",
       image(10, 1, 1, 0, [](uint32_t x, uint32_t, int) { return x == 0 || x == 9 ? 0 : 1; }),
       Tessa::kColourBitonal, 1, bytes({0x80, 0x7F})},
      {"gray 2 bits scaled to 8", image(4, 1, 2, 0, ramp), Tessa::kColourGray, 8, bytes({0, 85, 170, 255})},
      {"gray 2 bits with tRNS stays one byte per pixel", grayKey, Tessa::kColourGray, 8,
       bytes({0, 85, 170, 255})},
      {"gray 16 bits keeps the high byte",
       image(2, 1, 16, 0, [](uint32_t x, uint32_t, int) { return x ? 0xABCD : 0x0102; }), Tessa::kColourGray,
       8, bytes({0x01, 0xAB})},
      {"gray with alpha drops the alpha",
       image(2, 1, 8, 4, [](uint32_t x, uint32_t, int c) { return c ? 0 : 100 + x; }), Tessa::kColourGray, 8,
       bytes({100, 101})},
      {"RGB gets alpha 255", image(1, 1, 8, 2, [](uint32_t, uint32_t, int c) { return 10 * (c + 1); }),
       Tessa::kColourRgb, 24, bytes({10, 20, 30, 255})},
      {"RGB with tRNS makes its key transparent", rgbKey, Tessa::kColourRgb, 24,
       bytes({1, 2, 3, 0, 9, 9, 9, 255})},
      {"RGBA 16 bits becomes 8-bit RGBA",
       image(1, 1, 16, 6, [](uint32_t, uint32_t, int c) { return 0x1100 * (c + 1) + 0x77; }),
       Tessa::kColourRgb, 32, bytes({0x11, 0x22, 0x33, 0x44})},
      {"palette 4 bits gives one index per byte", palette4, Tessa::kColourPalette, 4, bytes({15, 14, 13})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d = decode(s.write("v.png", c.png.bytes()));
    EXPECT_EQ(d.colourKind, c.kind);
    EXPECT_EQ(d.bitsUsed, c.bitsUsed);
    ASSERT_EQ(d.rows.size(), c.png.height);
    EXPECT_EQ(d.rows[0], c.firstRow);
  }
  // The rows above hold only indices, so the palette is checked on its own: 16 entries of three
  // bytes, with the last blue value showing that the whole table came through.
  Decoded p = decode(s.write("p.png", palette4.bytes()));
  ASSERT_EQ(p.palette.size(), 16u * 3);
  EXPECT_EQ(p.palette[3 * 15 + 2], uint8_t(15 * 30 % 256));
}

TEST(PngRead, InterlacedImagesMatchTheirSequentialTwins) {
  PngSession s;
  // Results stay in 0 to 3, so the indices fit the four-entry palette; at depth 1 the builder
  // keeps just the low bit.
  auto pattern = [](uint32_t x, uint32_t y, int c) { return (x * 7 + y * 13 + uint32_t(c) * 5) % 4; };
  struct Case {
    uint8_t depth, type;
  } cases[] = {{1, 0}, {2, 0}, {8, 2}, {16, 6}, {2, 3}, {8, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE("depth " + std::to_string(c.depth) + " type " + std::to_string(c.type));
    // Neither 13 nor 11 is a multiple of 8, so the passes end in partly filled blocks and differ
    // in row length.
    PngBuilder plain = image(13, 11, c.depth, c.type, pattern);
    if (c.type == 3) plain.chunk("PLTE", rgbPalette(4));
    // The copy shares samples and chunks with the plain image, so a difference in the decoded rows
    // can come only from the interlacing.
    PngBuilder interlaced = plain;
    interlaced.interlace = 1;
    Decoded a = decode(s.write("plain.png", plain.bytes()));
    Decoded b = decode(s.write("adam7.png", interlaced.bytes()));
    EXPECT_EQ(a.rows, b.rows);
    EXPECT_EQ(a.colourKind, b.colourKind);
  }
}

TEST(PngRead, CorrectsSamplesForADisplayGammaOf2_2) {
  PngSession s;
  auto mid = [](uint32_t, uint32_t, int) { return 128; };
  PngBuilder display = image(1, 1, 8, 0, mid), linear = image(1, 1, 8, 0, mid);
  // gAMA stores the value times 100000. 45455 is 1/2.2, which already suits the display, so 128
  // stays as it is.
  display.chunk("gAMA", be32(45455));
  linear.chunk("gAMA", be32(100000));
  EXPECT_EQ(decode(s.write("a.png", display.bytes())).rows[0][0], 128);
  // A file gamma of 1.0 needs the full correction: 255 * (128/255)^(1/2.2) is about 186.4. The
  // tolerance of 1 allows for rounding.
  EXPECT_NEAR(decode(s.write("b.png", linear.bytes())).rows[0][0], 186, 1);
}

TEST(PngRead, DamagedImageDataRaisesTheCodecException) {
  PngSession s;
  const std::string good =
      image(64, 64, 8, 2, [](uint32_t x, uint32_t y, int c) { return (x * y + uint32_t(c)) & 0xFF; }).bytes();
  const size_t idat = findChunk(good, "IDAT");
  std::string badCrc = good;
  // Length and type fill the first 8 bytes of the chunk, so this flips one bit in the compressed
  // data and leaves the stored checksum as it was.
  badCrc[idat + 20] ^= 0x01;
  std::string badDeflate = good;
  // Starting at 10 skips the chunk's length and type and the two-byte zlib header, so the damage
  // begins in the deflate data itself.
  for (size_t i = idat + 10; i < idat + 40; ++i) badDeflate[i] = '\xFF';
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"cut inside the image data", good.substr(0, idat + 60)},
      {"image data checksum wrong", badCrc},
      {"image data not deflate", badDeflate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The sequential round reads the bytes of the case. The interlaced round replaces them with an
    // Adam7 file of its own, the same one for each case.
    for (uint8_t interlace : {0, 1}) {
      std::string bytes = c.bytes;
      if (interlace) {
        PngBuilder b = image(64, 64, 8, 2, [](uint32_t, uint32_t, int) { return 0; });
        b.interlace = 1;
        std::string adam7 = b.bytes();
        size_t at = findChunk(adam7, "IDAT");
        // Keeping 30 bytes from the start of the chunk leaves at most 22 bytes of image data and
        // no IEND.
        bytes = adam7.substr(0, at + 30);
      }
      std::string path = s.write("d.png", bytes);
      // The descriptor is created outside the checked call, so opening must succeed on the intact
      // header; the failure has to come later, from the image data.
      Tessa::FileReadDescriptor d(FileSpecifier::forPath(path));
      std::string message;
      // Both creating the provider and pulling rows are inside the lambda, since the exception may
      // come at either point, for instance when interlaced data is decoded up front.
      int32_t code = TessaTest::thrownCode<Tessa::FormatCodecException>(
          [&] {
            std::unique_ptr<Tessa::RowProviderInterface> rows(d.createRowProvider());
            Tessa::DataBuffer buffer(rows->bytesPerRow());
            while (rows->rowsRemaining() > 0) rows->getNextRow(buffer);
          },
          &message);
      EXPECT_EQ(code, Tessa::kCorruptImage) << message;
    }
  }
}

TEST(PngRead, HugeDeclaredSizeWithLittleDataFailsQuickly) {
  PngSession s;
  for (uint8_t interlace : {0, 1}) {
    SCOPED_TRACE(interlace ? "interlaced" : "sequential");
    PngBuilder tiny = image(1, 1, 8, 2, [](uint32_t, uint32_t, int) { return 0; });
    tiny.interlace = interlace;
    std::string png = tiny.bytes();
    // Claim 60000 x 60000 pixels over the one-pixel image data.
    std::string ihdr = be32(60000) + be32(60000) + std::string("\x08\x02\x00\x00", 4) + char(interlace);
    size_t at = findChunk(png, "IHDR");
    // The whole IHDR chunk is 25 bytes: 4 length, 4 type, 13 data and 4 CRC. Building it anew with
    // pngChunk gives a matching checksum, so the false size gets past the header check.
    png.replace(at, 25, pngChunk("IHDR", ihdr));
    // At four bytes per pixel the declared image would fill 14.4 GB. The time limit catches a
    // reader that allocates or fills all of that before it notices the data has run out.
    auto began = std::chrono::steady_clock::now();
    Tessa::FileReadDescriptor d(FileSpecifier::forPath(s.write("huge.png", png)));
    EXPECT_EQ(d.size().width, 60000);
    int32_t code = TessaTest::thrownCode<Tessa::FormatCodecException>([&] {
      std::unique_ptr<Tessa::RowProviderInterface> rows(d.createRowProvider());
      Tessa::DataBuffer buffer(rows->bytesPerRow());
      while (rows->rowsRemaining() > 0) rows->getNextRow(buffer);
    });
    EXPECT_EQ(code, Tessa::kCorruptImage);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2));
  }
}

TEST(PngRead, ChunksBecomePropertiesInTheirOrder) {
  PngSession s;
  // The two pixels are the indices 0 and 1, so the palette, tRNS and hIST chunks below need two
  // entries each.
  PngBuilder b = image(2, 1, 4, 3, [](uint32_t x, uint32_t, int) { return x; });
  // Strings with a zero byte inside are given an explicit length, or they would end at it: Author,
  // the separator and Ann make 10. The two pHYs values differ so that swapped axes would show.
  b.chunk("gAMA", be32(45455))
      .chunk("sRGB", std::string(1, '\x01'))
      .chunk("PLTE", rgbPalette(2))
      .chunk("tRNS", std::string("\xFF\x00", 2))
      .chunk("bKGD", std::string(1, '\x01'))
      .chunk("pHYs", be32(2835) + be32(5670) + std::string(1, '\x01'))
      .chunk("hIST", be16(5) + be16(6))
      .chunk("tEXt", std::string("Author\0Ann", 10))
      .chunk("tEXt", std::string("Weather\0rain", 12));
  std::string path = s.write("chunks.png", b.bytes());
  Tessa::FileReadDescriptor d(FileSpecifier::forPath(path));

  std::unique_ptr<Tessa::FormatCodecPropertySetIterator> props(d.properties());
  std::vector<std::string> names;
  for (int32_t i = 0; i < props->count(); ++i) names.push_back(props->at(i)->name().text());
  // The order is the codec's own and not that of the chunks: Transparency comes first although
  // gAMA was written first. The Weather text appears under the name Title, and the histogram is
  // not listed.
  EXPECT_EQ(names, (std::vector<std::string>{"Transparency", "Gamma", "Density", "Background",
                                             "sRGB rendering intent", "Author", "Title"}));

  // The test owns what property() returns and deletes it, whereas pointers from at() are used
  // without taking ownership.
  std::unique_ptr<Tessa::FormatCodecPropertyInterface> density(d.property(Tessa::kPropertyDensity));
  auto* dens = dynamic_cast<Tessa::FormatCodecDensity*>(density.get());
  ASSERT_TRUE(dens);
  EXPECT_EQ(dens->xResolution(), 2835);
  EXPECT_EQ(dens->yResolution(), 5670);
  EXPECT_EQ(dens->unit(), Tessa::FormatCodecDensity::kPerMetre);

  std::unique_ptr<Tessa::FormatCodecPropertyInterface> key(d.property(Tessa::kPropertyTransparency));
  auto* transparency = dynamic_cast<Tessa::PngTransparency*>(key.get());
  ASSERT_TRUE(transparency);
  EXPECT_TRUE(transparency->hasKeyColor());
  // The tRNS bytes make entry 0 opaque and entry 1 fully transparent, so the key colour is the
  // palette index 1.
  EXPECT_EQ(transparency->keyColor(), 1u);

  // A keyword of its own is delivered under index 0 and keeps its keyword.
  auto* other = dynamic_cast<Tessa::PngText*>(props->at(6));
  ASSERT_TRUE(other);
  EXPECT_EQ(other->textIndex(), 0);
  EXPECT_EQ(other->keyword(), "Weather");
  EXPECT_EQ(other->text().text(), "rain");

  // The histogram is absent from the iterated names but can still be asked for by name.
  std::unique_ptr<Tessa::FormatCodecPropertyInterface> histogram(
      d.property(Tessa::StringBuffer::fromText("Histogram")));
  auto* hist = dynamic_cast<Tessa::PngHistogram*>(histogram.get());
  ASSERT_TRUE(hist);
  EXPECT_EQ(hist->frequencies(), (std::vector<uint16_t>{5, 6}));
  // No world file lies beside this image, so there is no correlation to return.
  EXPECT_EQ(d.property(Tessa::kPropertyCorrelation), nullptr);
}

TEST(PngRead, ASecondIteratorContinuesWhereTheFirstStopped) {
  PngSession s;
  std::string path =
      s.write("rows.png", image(3, 4, 8, 0, [](uint32_t, uint32_t y, int) { return y * 10; }).bytes());
  std::unique_ptr<Tessa::ReadImageFileInterface> file(s.codec.openForRead(FileSpecifier::forPath(path)));
  ASSERT_EQ(file->numFrames(), 1);
  // The frame index is zero-based, so 1 is already past the single frame and gives null.
  EXPECT_EQ(file->openFrame(1), nullptr);
  std::unique_ptr<Tessa::ReadImageFileFrameInterface> frame(file->openFrame(0));
  Tessa::RgbGrayModel gray;
  Tessa::DataBuffer row(8);
  {
    // Row y holds y * 10. This iterator consumes rows 0 and 1 and is destroyed before the next one
    // is made.
    std::unique_ptr<Tessa::RowIteratorInterface> first(frame->createRowIterator(gray));
    first->start();
    first->next();
    first->copyRow(row);
    EXPECT_EQ(row.data()[0], 10);
  }
  std::unique_ptr<Tessa::RowIteratorInterface> second(frame->createRowIterator(gray));
  // The read position belongs to the frame, not to the iterator: start() here lands on row 2,
  // value 20, and does not go back to row 0.
  second->start();
  second->copyRow(row);
  EXPECT_EQ(row.data()[0], 20);
  second->next();
  second->copyRow(row);
  EXPECT_EQ(row.data()[0], 30);
  // Row 3 was the last of four, so one more step must throw.
  EXPECT_EQ(TessaTest::thrownCode<Tessa::FormatCodecException>([&] { second->next(); }),
            Tessa::kInvalidParameter);
}

TEST(PngRead, ReadsFromAStreamAndClosesIt) {
  PngSession s;
  // The samples are 0, 1 in the first row and 2, 3 in the second, so the value 3 below proves both
  // the row step and the column.
  MemoryStream stream(image(2, 2, 8, 0, [](uint32_t x, uint32_t y, int) { return x + 2 * y; }).bytes());
  {
    std::unique_ptr<Tessa::ReadImageFileInterface> file(s.codec.openStreamForRead(&stream));
    ASSERT_EQ(file->numFrames(), 1);
    std::unique_ptr<Tessa::ReadImageFileFrameInterface> frame(file->openFrame(0));
    Tessa::RgbGrayModel gray;
    std::unique_ptr<Tessa::RowIteratorInterface> rows(frame->createRowIterator(gray));
    Tessa::DataBuffer row(8);
    rows->start();
    rows->next();
    rows->copyRow(row);
    EXPECT_EQ(row.data()[1], 3);
  }
  // Checked after the scope has destroyed the iterator, the frame and the file; the stream itself
  // belongs to the test and outlives them.
  EXPECT_TRUE(stream.closed);
  MemoryStream empty;
  // An empty stream still gives a file object, one with no frames, and not a null pointer.
  std::unique_ptr<Tessa::ReadImageFileInterface> none(s.codec.openStreamForRead(&empty));
  EXPECT_EQ(none->numFrames(), 0);
}
