// Companion world files: read beside Targa and GIF files, written beside
// Targa files.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "../../support/test_session.h"
#include "../gif/gif_builder.h"
#include "targa_builder.h"
#include "tessa/codec/write_interfaces.h"
#include "tessa/codecs/gif/gif_codec.h"
#include "tessa/codecs/targa/targa_codec.h"
#include "tessa/correlation/correlation.h"
#include "tessa/model/data_type.h"

namespace {

// Six world file lines: x scale, two rotation terms, y scale, then the x and y position of the
// upper left pixel. The y scale is negative because rows run down while map y runs up.
const char kWorld[] = "2.0\n0.0\n0.0\n-2.0\n100.0\n200.0\n";

// Opens the file anew on each call, so a world file added between two calls is seen. The result is
// null both without a frame and without a placement. The caller owns the property, which has to
// outlive the frame and file closed here.
std::unique_ptr<Tessa::FormatCodecPropertyInterface> placement(Tessa::ImageFormatCodec& codec,
                                                               const std::string& path) {
  std::unique_ptr<Tessa::ReadImageFileInterface> file(codec.openForRead(Tessa::FileSpecifier::forPath(path)));
  std::unique_ptr<Tessa::ReadImageFileFrameInterface> frame(file->openFrame(0));
  if (!frame) return nullptr;
  return std::unique_ptr<Tessa::FormatCodecPropertyInterface>(frame->property(Tessa::kPropertyCorrelation));
}

}  // namespace

TEST(CompanionFiles, AreReadBesideTargaAndGifAndWrittenBesideTarga) {
  TessaTest::TempDir dir;
  TargaTest::TgaFile tga;
  tga.pixels = "abc";
  TessaTest::writeFile(dir.file("a.tga"), tga.bytes());
  GifTest::GifFile gif;
  gif.globalTable = GifTest::Bytes(12, 9);
  gif.images.push_back(GifTest::literalImage(1, 1, {1}, false, 2));
  TessaTest::writeFile(dir.file("b.gif"), gif.bytes());

  TargaFormatCodec targa;
  GifFormatCodec gifCodec;
  // Neither image carries a placement itself, so what is found later must come from the world
  // files.
  EXPECT_EQ(placement(targa, dir.file("a.tga")), nullptr);
  EXPECT_EQ(placement(gifCodec, dir.file("b.gif")), nullptr);
  TessaTest::writeFile(dir.file("a.wld"), kWorld);
  TessaTest::writeFile(dir.file("b.wld"), kWorld);
  std::unique_ptr<Tessa::FormatCodecPropertyInterface> found = placement(targa, dir.file("a.tga"));
  ASSERT_TRUE(found);
  // A cast to a reference throws on the wrong type, so this also checks the property's class.
  EXPECT_TRUE(dynamic_cast<Tessa::FormatCodecCorrelation&>(*found).isValid());
  ASSERT_TRUE(placement(gifCodec, dir.file("b.gif")));

  std::unique_ptr<Tessa::WriteImageFileInterface> out(targa.createWriter());
  ASSERT_TRUE(out->setFileSpecifier(Tessa::FileSpecifier::forPath(dir.file("c.tga"))));
  std::unique_ptr<Tessa::WriteImageFileFrameInterface> frame(out->createFrame());
  frame->setSize(1, 1);
  frame->setColourKind(Tessa::kColourGray);
  // The placement read from a.tga is handed on to the new file.
  EXPECT_TRUE(frame->addProperty(*found));
  TargaTest::MemoryRows rows(1, 1, 1, {7});
  out->writeFrame(*frame, rows);
  // Reading used the general .wld name; writing uses the name derived from the extension, tga to
  // taw.
  EXPECT_TRUE(std::ifstream(dir.file("c.taw")).good()) << "world file written beside";
}
