/*
 * Checks PNG writing by reading the results back. writePng() runs the sequence the writer needs:
 * choose the target, create a frame, describe it, add properties, then write rows from a
 * MemoryRowIterator. The tests decode the file again and compare pixels, palettes, properties and
 * world files. Others drive the writer by hand to cover refused input, streams and the codec's
 * fixed answers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "png_builder.h"
#include "png_test_support.h"
#include "tessa/codec/property_values.h"
#include "tessa/codec/write_interfaces.h"
#include "tessa/codecs/png/png_properties.h"
#include "tessa/correlation/correlation.h"
#include "tessa/descriptor/file_read_descriptor.h"
#include "tessa/model/data_model.h"
#include "tessa/session/exceptions.h"

using namespace PngTest;
using Tessa::FileSpecifier;

namespace {

// Rows use the layout that decode() delivers: four bytes per RGB pixel, one per gray or palette
// pixel, eight bitonal pixels to a byte. The palette holds three bytes per entry and is empty for
// other kinds.
struct Picture {
  int32_t kind;
  int32_t bitsUsed;
  int32_t width;
  std::vector<std::vector<uint8_t>> rows;
  std::vector<uint8_t> palette;
};

// Writes the picture as a PNG file with the codec; extra properties are
// added to the frame.
void writePng(const Tessa::PngFormatCodec& codec, const std::string& path, const Picture& p,
              const std::vector<const Tessa::FormatCodecPropertyInterface*>& extra = {}) {
  std::unique_ptr<Tessa::WriteImageFileInterface> file(codec.createWriter());
  // A failed ASSERT returns from the function it stands in, so this helper has to return void.
  ASSERT_TRUE(file->setFileSpecifier(FileSpecifier::forPath(path)));
  std::unique_ptr<Tessa::WriteImageFileFrameInterface> frame(file->createFrame());
  // The height comes first here, then the width.
  frame->setSize(static_cast<int32_t>(p.rows.size()), p.width);
  frame->setColourKind(p.kind);
  // This describes the memory layout, not the content: RGB rows are 32 bits per pixel even when
  // only 24 are used, and palette indices take a full byte even at 4 bits used.
  frame->setBitsPerPixel(p.kind == Tessa::kColourRgb ? 32 : p.kind == Tessa::kColourBitonal ? 1 : 8);
  frame->setBitsUsed(p.bitsUsed);
  frame->setPaletteCount(static_cast<int32_t>(p.palette.size() / 3));
  frame->setPalette(p.palette.data());
  for (auto* property : extra) EXPECT_TRUE(frame->addProperty(*property));
  ASSERT_TRUE(frame->isReady());
  // The iterator gets its own copy of the rows, so the picture is unchanged and can serve as the
  // expected value later.
  MemoryRowIterator rows(p.width, p.rows);
  file->writeFrame(*frame, rows);
}

// Values wrap modulo 256: entry 199 is (85, 56, 113). The middle byte falls by one per entry, so
// up to 256 entries stay distinct and a shifted palette would be noticed.
std::vector<uint8_t> triples(int n) {
  std::vector<uint8_t> t;
  for (int i = 0; i < n; ++i) t.insert(t.end(), {uint8_t(i * 3), uint8_t(255 - i), uint8_t(i * 7)});
  return t;
}

}  // namespace

TEST(PngWrite, WrittenImagesReadBackIdentical) {
  PngSession s;
  Tessa::PngTransparency alpha;
  struct Case {
    const char* name;
    Picture picture;
    // The fourth byte of a pixel is written as alpha when the frame has the transparency property;
    // the plain RGB case goes without it and reads back as 24 bits.
    bool withAlpha;
    // The depth can grow on the way. PNG has no 3-bit palette, so 3 becomes 4; and 20 entries
    // exceed the 16 that 4 bits can index, so that case, which uses index 19, reads back as 8.
    int32_t readBits;
  } cases[] = {
      {"RGB", {Tessa::kColourRgb, 24, 2, {{1, 2, 3, 255, 4, 5, 6, 255}, {7, 8, 9, 255, 0, 0, 0, 255}}, {}},
       false, 24},
      {"RGBA", {Tessa::kColourRgb, 32, 2, {{1, 2, 3, 0, 4, 5, 6, 128}}, {}}, true, 32},
      {"palette 8", {Tessa::kColourPalette, 8, 3, {{0, 1, 199}}, triples(200)}, false, 8},
      {"palette 4", {Tessa::kColourPalette, 4, 3, {{0, 15, 7}, {1, 2, 3}}, triples(16)}, false, 4},
      {"palette 3 widens to 4", {Tessa::kColourPalette, 3, 2, {{7, 5}}, triples(8)}, false, 4},
      {"palette of more entries than its bits index", {Tessa::kColourPalette, 4, 2, {{19, 3}}, triples(20)}, false, 8},
      {"gray", {Tessa::kColourGray, 8, 3, {{0, 128, 255}}, {}}, false, 8},
      {"bitonal", {Tessa::kColourBitonal, 1, 10, {{0x81, 0x40}, {0x00, 0xC0}}, {}}, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one path, so each write after the first must replace an existing file.
    const std::string path = s.file("out.png");
    std::vector<const Tessa::FormatCodecPropertyInterface*> extra;
    if (c.withAlpha) extra.push_back(&alpha);
    writePng(s.codec, path, c.picture, extra);
    Decoded d = decode(path);
    EXPECT_EQ(d.colourKind, c.picture.kind);
    EXPECT_EQ(d.bitsUsed, c.readBits);
    std::vector<std::vector<uint8_t>> expected = c.picture.rows;
    // The width is 10, so the last byte holds two pixels in its top bits, which 0xC0 selects.
    if (c.picture.kind == Tessa::kColourBitonal)
      for (auto& row : expected) row.back() &= 0xC0;  // pad bits are not stored
    // The read side needs the same mask, because pad bits may come back set: 0x7F and 0x40 both
    // reduce to 0x40.
    for (auto& row : d.rows)
      if (c.picture.kind == Tessa::kColourBitonal) row.back() &= 0xC0;
    EXPECT_EQ(d.rows, expected);
    if (c.picture.kind == Tessa::kColourPalette) {
      EXPECT_EQ(d.palette, c.picture.palette);
    }
  }
}

TEST(PngWrite, PropertiesSurviveTheRoundTrip) {
  PngSession s;
  const std::string path = s.file("props.png");
  // PNG stores density per metre, so the values are converted on writing: 300 / 0.0254 is
  // 11811.02, giving 11811, and 150 / 0.0254 is 5905.51, which rounds up to 5906.
  Tessa::FormatCodecDensity dpi(Tessa::StringBuffer::fromText("d"), Tessa::StringBuffer(), 300, 150,
                                Tessa::FormatCodecDensity::kPerInch);
  Tessa::PngGamma gamma(1.0);
  Tessa::PngText title(0, "A plan");
  Tessa::PngText weather("Weather", "rain");
  Tessa::PngTransparency key;
  // The key equals the first pixel of the picture below and differs from the second, so exactly
  // one of the two should turn transparent.
  key.setKeyColor(Tessa::makeRgba(4, 5, 6, 0));
  Tessa::PngBackground background(Tessa::makeRgba(7, 8, 9), Tessa::kModelRgb);
  writePng(s.codec, path, {Tessa::kColourRgb, 24, 2, {{4, 5, 6, 255, 1, 1, 1, 255}}, {}},
           {&dpi, &gamma, &title, &weather, &key, &background});

  Tessa::FileReadDescriptor d(FileSpecifier::forPath(path));
  std::unique_ptr<Tessa::FormatCodecPropertyInterface> density(d.property(Tessa::kPropertyDensity));
  auto* dens = dynamic_cast<Tessa::FormatCodecDensity*>(density.get());
  ASSERT_TRUE(dens);
  EXPECT_EQ(dens->xResolution(), 11811);
  EXPECT_EQ(dens->yResolution(), 5906);

  std::unique_ptr<Tessa::FormatCodecPropertySetIterator> props(d.properties());
  std::vector<std::string> texts;
  for (int32_t i = 0; i < props->count(); ++i)
    if (auto* t = dynamic_cast<Tessa::PngText*>(props->at(i))) texts.push_back(t->keyword() + "=" + t->text().text());
  // The text made with index 0 comes back under the keyword Title, the other under its own, both
  // in the order they were added.
  EXPECT_EQ(texts, (std::vector<std::string>{"Title=A plan", "Weather=rain"}));

  std::unique_ptr<Tessa::FormatCodecPropertyInterface> bg(d.property(Tessa::kPropertyColor));
  auto* colour = dynamic_cast<Tessa::FormatCodecColorProperty*>(bg.get());
  ASSERT_TRUE(colour);
  // The mask keeps the top byte out of the comparison.
  EXPECT_EQ(colour->colour() & 0xFFFFFF, Tessa::makeRgba(7, 8, 9) & 0xFFFFFF);

  // The key colour reads back transparent.
  Decoded pixels = decode(path);
  // The file also carries gamma 1.0, so decoding may alter the colour bytes. These checks use only
  // the alpha bytes, at offsets 3 and 7.
  EXPECT_EQ(pixels.rows[0][3], 0);
  EXPECT_EQ(pixels.rows[0][7], 255);
}

TEST(PngWrite, CompressionLevelChangesTheOutput) {
  PngSession s;
  std::vector<uint8_t> row;
  // The colours repeat every 35 pixels, so the data compresses well and the two settings should
  // differ clearly in size.
  for (int i = 0; i < 400; ++i) row.insert(row.end(), {uint8_t(i % 7), uint8_t(i % 5), 0, 255});
  Picture p{Tessa::kColourRgb, 24, 100, {}, {}};
  // Each row starts one pixel, 4 bytes, further on. The last one covers bytes 156 to 555, well
  // within the 1600 prepared.
  for (int y = 0; y < 40; ++y) p.rows.push_back(std::vector<uint8_t>(row.begin() + 4 * y, row.begin() + 4 * y + 400));
  Tessa::PngCompression none, best;
  ASSERT_TRUE(none.select(0));
  ASSERT_TRUE(best.select(4));
  writePng(s.codec, s.file("0.png"), p, {&none});
  writePng(s.codec, s.file("9.png"), p, {&best});
  EXPECT_GT(std::filesystem::file_size(s.file("0.png")), std::filesystem::file_size(s.file("9.png")));
  // The setting may change the file size but not the pixels.
  EXPECT_EQ(decode(s.file("0.png")).rows, decode(s.file("9.png")).rows);
}

TEST(PngWrite, RefusesWhatPngCannotHoldAndLeavesNoFile) {
  PngSession s;
  const std::string path = s.file("refused.png");
  // Runs a complete write and returns the code of the exception thrown. It does not ask isReady()
  // first, so writeFrame() itself has to reject the bad frame.
  auto attempt = [&](int32_t kind, int32_t paletteCount, const std::string& target) {
    return TessaTest::thrownCode([&] {
      std::unique_ptr<Tessa::WriteImageFileInterface> file(s.codec.createWriter());
      file->setFileSpecifier(FileSpecifier::forPath(target));
      std::unique_ptr<Tessa::WriteImageFileFrameInterface> frame(file->createFrame());
      frame->setSize(1, 2);
      frame->setColourKind(kind);
      frame->setBitsPerPixel(8);
      frame->setBitsUsed(8);
      frame->setPaletteCount(paletteCount);
      // Eight bytes are enough for two pixels even at four bytes each, so the row data suits each
      // kind tried.
      MemoryRowIterator rows(2, {{0, 0, 0, 0, 0, 0, 0, 0}});
      file->writeFrame(*frame, rows);
    });
  };
  // A palette image without entries is refused, and so is the colour kind 7 on the next line.
  EXPECT_EQ(attempt(Tessa::kColourPalette, 0, path), Tessa::kInvalidParameter);
  EXPECT_EQ(attempt(7, 0, path), Tessa::kInvalidParameter);
  // This frame is valid, so the failure comes from the target, whose directory does not exist.
  EXPECT_EQ(attempt(Tessa::kColourGray, 0, s.file("no/such/dir.png")), 10);
  // Both refused writes named this path, and neither may leave even an empty file behind.
  EXPECT_FALSE(std::filesystem::exists(path));

  std::unique_ptr<Tessa::WriteImageFileInterface> file(s.codec.createWriter());
  // A specifier of another kind is turned down as soon as it is set, before there is a frame.
  EXPECT_FALSE(file->setFileSpecifier(FileSpecifier(Tessa::StringBuffer::fromText(path), 1)));
}

TEST(PngWrite, WritesOnceToAStream) {
  PngSession s;
  MemoryStream out;
  std::unique_ptr<Tessa::WriteImageFileInterface> file(s.codec.openStreamForWrite(&out));
  std::unique_ptr<Tessa::WriteImageFileFrameInterface> frame(file->createFrame());
  frame->setSize(1, 2);
  frame->setColourKind(Tessa::kColourGray);
  frame->setBitsPerPixel(8);
  MemoryRowIterator rows(2, {{9, 10}});
  file->writeFrame(*frame, rows);
  // Here the stream is closed by writeFrame() itself, while the file object is still alive.
  EXPECT_TRUE(out.closed);
  // This must be a copy, since bytes() returns a reference to the stream's live content.
  const std::string once = out.bytes();
  // MemoryStream appends whatever it is given, even after close(), so a second write that got
  // through would make the bytes longer.
  file->writeFrame(*frame, rows);
  EXPECT_EQ(out.bytes(), once);
  EXPECT_EQ(decode(s.write("stream.png", once)).rows[0], (std::vector<uint8_t>{9, 10}));
}

TEST(PngCodec, AnswersItsConstants) {
  PngSession s;
  int32_t major = 0, minor = 0, build = 0;
  s.codec.getVersion(major, minor, build);
  EXPECT_EQ((std::vector<int32_t>{major, minor, build}), (std::vector<int32_t>{1, 1, 589}));
  EXPECT_EQ(s.codec.capabilities(), 0x11);
  EXPECT_TRUE(s.codec.supportsOption(6));
  EXPECT_FALSE(s.codec.supportsOption(1));
  Tessa::StringBuffer text;
  EXPECT_TRUE(s.codec.creditsText(text));
  EXPECT_NE(text.text().find("libpng"), std::string::npos);
  // The same buffer is passed again; the call replaces the credits text and does not append to it.
  // Index 15 is valid while 16, checked below, is not.
  EXPECT_TRUE(s.codec.customPropertyName(15, text));
  EXPECT_EQ(text.text(), "Title");
  EXPECT_TRUE(s.codec.supportsProperty(0, Tessa::StringBuffer::fromText("Gamma")));
  EXPECT_FALSE(s.codec.supportsProperty(0, Tessa::StringBuffer::fromText("Exposure")));
  EXPECT_FALSE(s.codec.isCustomPropertyIndex(16));
  // Asking must not create the file, which the next line confirms; a path that already exists gets
  // the answer no.
  EXPECT_TRUE(s.codec.canCreateFile(FileSpecifier::forPath(s.file("new.png"))));
  EXPECT_FALSE(std::filesystem::exists(s.file("new.png")));
  EXPECT_FALSE(s.codec.canCreateFile(FileSpecifier::forPath(s.write("old.png", "x"))));
}

TEST(PngCorrelation, WorldFilesAreReadBesideTheImageAndWrittenBesideTheCopy) {
  PngSession s;
  const std::string image = s.file("plan.png");
  writePng(s.codec, image, {Tessa::kColourGray, 8, 2, {{1, 2}, {3, 4}}, {}});
  // The world file shares the image's name apart from the extension. Its six lines are the x
  // scale, two rotation terms, the y scale and the position of the upper left pixel; the y scale
  // is negative because rows run downwards.
  TessaTest::writeFile(s.file("plan.pgw"), "0.5\n0\n0\n-0.5\n100\n200\n");

  Tessa::FileReadDescriptor d(FileSpecifier::forPath(image));
  std::unique_ptr<Tessa::FormatCodecPropertyInterface> found(d.property(Tessa::kPropertyCorrelation));
  auto* world = dynamic_cast<Tessa::FormatCodecCorrelation*>(found.get());
  ASSERT_TRUE(world);
  EXPECT_TRUE(world->isValid());
  std::unique_ptr<Tessa::FormatCodecPropertySetIterator> props(d.properties());
  // Without this check an empty set would make the next line ask for index -1.
  ASSERT_GT(props->count(), 0);
  // The correlation comes from outside the PNG file and is listed after the image's own
  // properties.
  EXPECT_EQ(props->at(props->count() - 1)->type(), Tessa::kPropertyCorrelation);

  // world points into the object held by found, which must stay alive until the copy is written.
  writePng(s.codec, s.file("copy.png"), {Tessa::kColourGray, 8, 2, {{1, 2}, {3, 4}}, {}}, {world});
  EXPECT_TRUE(std::filesystem::exists(s.file("copy.pgw")));
  Tessa::FileReadDescriptor copy(FileSpecifier::forPath(s.file("copy.png")));
  std::unique_ptr<Tessa::FormatCodecPropertyInterface> again(copy.property(Tessa::kPropertyCorrelation));
  auto* placed = dynamic_cast<Tessa::FormatCodecCorrelation*>(again.get());
  ASSERT_TRUE(placed);
  double x = 0, y = 0, z = 0, xo = 0, yo = 0, zo = 0;
  // The copy is compared with the origin read from the source and not with 100 and 200, so the
  // test does not depend on how the codec turns world file numbers into an origin.
  placed->getOrigin(x, y, z);
  world->getOrigin(xo, yo, zo);
  EXPECT_DOUBLE_EQ(x, xo);
  EXPECT_DOUBLE_EQ(y, yo);
}
