// Companion files of the codecs that write them beside their images (BMP,
// PCX, PNG and JPEG): world files read when the image is opened, offered
// and written by write frames, and a placement that cannot be written
// taking the image and the companions before it away.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>

#include "../support/test_session.h"
#include "jfif/jfif_test_support.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/codec/write_interfaces.h"
#include "tessa/codecs/bmp/bmp_format_codec.h"
#include "tessa/codecs/jfif/jfif_codec.h"
#include "tessa/codecs/pcx/pcx_format_codec.h"
#include "tessa/codecs/png/png_format_codec.h"
#include "tessa/codecs/tiff/tiff_codec.h"
#include "tessa/codecs/tiff/tiff_write_file.h"
#include "tessa/correlation/correlation.h"
#include "tessa/model/data_model.h"

using namespace Tessa;

namespace {

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

struct CodecCase {
  const char* name;
  std::function<ImageFormatCodec*()> make;
  const char* extension;  // of the image
  const char* world;      // the world file written beside it
};

const CodecCase kCodecs[] = {
    {"BMP", [] { return new BmpFormatCodec(); }, ".bmp", ".bpw"},
    {"PCX", [] { return new PcxFormatCodec(); }, ".pcx", ".pxw"},
    {"PNG", [] { return new PngFormatCodec(); }, ".png", ".pgw"},
    {"JPEG", [] { return new JfifFormatCodec(); }, ".jpg", ".jgw"},
};

int32_t correlationsIn(const FormatCodecPropertySetIterator& set) {
  int32_t n = 0;
  for (int32_t i = 0; i < set.count(); ++i) n += set.at(i)->type() == kPropertyCorrelation;
  return n;
}

// Writes a 100 x 50 gray image with a world placement (origin (100, 100),
// 2 x 2 units per pixel) and, when `withResource`, a resource placement.
void writeGrayWithPlacements(ImageFormatCodec& codec, const std::string& path, bool withResource) {
  std::unique_ptr<WriteImageFileInterface> file(codec.createWriter());
  ASSERT_TRUE(file->setFileSpecifier(FileSpecifier::forPath(path)));
  std::unique_ptr<WriteImageFileFrameInterface> frame(file->createFrame());
  frame->setSize(50, 100);
  frame->setColourKind(kColourGray);
  frame->setBitsPerPixel(8);
  frame->setBitsUsed(8);
  std::unique_ptr<FormatCodecPropertySetIterator> defaults(frame->defaultProperties());
  EXPECT_EQ(correlationsIn(*defaults), 2);  // world and resource
  std::unique_ptr<FormatCodecPropertyInterface> made(frame->createProperty(kPropertyCorrelation));
  auto* world = dynamic_cast<FormatCodecWorldCorrelation*>(made.get());
  ASSERT_TRUE(world);
  EXPECT_FALSE(frame->addProperty(*world));  // no placement yet
  world->setOrigin(100, 100, 0);
  world->setPixelSizes(2, 2);
  world->setValid(true);
  EXPECT_TRUE(frame->addProperty(*world));
  if (withResource) {
    FormatCodecResourceCorrelation resource{FileSpecifier()};
    resource.copyPlacement(*world);
    EXPECT_TRUE(frame->addProperty(resource));
  }
  JfifTest::MemoryRowIterator rows(100, 50, 1);
  file->writeFrame(*frame, rows);
}

class CompanionCodecs : public ::testing::Test {
 protected:
  TessaTest::TestSession session;
};

TEST_F(CompanionCodecs, APlacementWrittenBesideTheImageIsReadBackWithIt) {
  for (const CodecCase& c : kCodecs) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ImageFormatCodec> codec(c.make());
    TessaTest::TempDir dir;
    const std::string image = dir.file(std::string("map") + c.extension);
    writeGrayWithPlacements(*codec, image, true);
    ASSERT_TRUE(exists(image));
    EXPECT_TRUE(exists(dir.file(std::string("map") + c.world)));
    EXPECT_TRUE(exists(dir.file("map.res")));

    std::unique_ptr<ReadImageFileInterface> file(codec->openForRead(FileSpecifier::forPath(image)));
    std::unique_ptr<ReadImageFileFrameInterface> frame(file->openFrame(0));
    ASSERT_TRUE(frame);
    std::unique_ptr<FormatCodecPropertySetIterator> all(frame->properties());
    EXPECT_EQ(correlationsIn(*all), 2);
    std::unique_ptr<FormatCodecPropertyInterface> first(frame->property(kPropertyCorrelation));
    auto* back = dynamic_cast<FormatCodecWorldCorrelation*>(first.get());
    ASSERT_TRUE(back && back->isValid());
    double x, y, z, ux, uy;
    back->getOrigin(x, y, z);
    back->getPixelSizes(ux, uy);
    EXPECT_DOUBLE_EQ(x, 100);
    EXPECT_DOUBLE_EQ(y, 100);
    EXPECT_DOUBLE_EQ(ux, 2);
    EXPECT_DOUBLE_EQ(uy, 2);
  }
}

TEST_F(CompanionCodecs, TheGenericWorldFileNameIsReadAfterTheFormatsOwn) {
  for (const CodecCase& c : kCodecs) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ImageFormatCodec> codec(c.make());
    TessaTest::TempDir dir;
    const std::string image = dir.file(std::string("scan") + c.extension);
    writeGrayWithPlacements(*codec, image, false);
    ASSERT_EQ(std::rename(dir.file(std::string("scan") + c.world).c_str(), dir.file("scan.wld").c_str()), 0);
    std::unique_ptr<ReadImageFileInterface> file(codec->openForRead(FileSpecifier::forPath(image)));
    std::unique_ptr<ReadImageFileFrameInterface> frame(file->openFrame(0));
    ASSERT_TRUE(frame);
    std::unique_ptr<FormatCodecPropertyInterface> found(frame->property(kPropertyCorrelation));
    auto* world = dynamic_cast<FormatCodecCorrelation*>(found.get());
    ASSERT_TRUE(world && world->isValid());
  }
}

TEST_F(CompanionCodecs, AFifoInPlaceOfAWorldFileIsPassedOverWithoutWaiting) {
  // Opening a FIFO for reading would wait for a writer that never comes.
  BmpFormatCodec codec;
  TessaTest::TempDir dir;
  const std::string image = dir.file("map.bmp");
  writeGrayWithPlacements(codec, image, false);
  ASSERT_EQ(std::remove(dir.file("map.bpw").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir.file("map.bpw").c_str(), 0600), 0);
  std::unique_ptr<ReadImageFileInterface> file(codec.openForRead(FileSpecifier::forPath(image)));
  std::unique_ptr<ReadImageFileFrameInterface> frame(file->openFrame(0));
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->property(kPropertyCorrelation), nullptr);
}

TEST_F(CompanionCodecs, ACompanionThatCannotBeWrittenLeavesNothingBehind) {
  for (const CodecCase& c : kCodecs) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ImageFormatCodec> codec(c.make());
    TessaTest::TempDir dir;
    // The world file is written first; a directory where the resource
    // file goes makes the second companion fail.
    ASSERT_EQ(::mkdir(dir.file("map.res").c_str(), 0700), 0);
    TessaTest::writeFile(dir.file("map.res/keep"), "x");
    const std::string image = dir.file(std::string("map") + c.extension);
    EXPECT_EQ(TessaTest::thrownCode<FileIOException>([&] { writeGrayWithPlacements(*codec, image, true); }), 5);
    EXPECT_FALSE(exists(image));
    EXPECT_FALSE(exists(dir.file(std::string("map") + c.world)));
  }
}

TEST_F(CompanionCodecs, ATiffWhoseLaterCompanionFailsTakesBackTheEarlierOnes) {
  TiffFormatCodec codec(2);
  TessaTest::TempDir dir;
  const std::string image = dir.file("map.tif");
  // The second frame's resource file meets a directory.
  ASSERT_EQ(::mkdir(dir.file("map.res").c_str(), 0700), 0);
  TessaTest::writeFile(dir.file("map.res/keep"), "x");
  {
    std::unique_ptr<WriteImageFileInterface> base(codec.createWriter());
    auto* file = static_cast<TiffWriteFile*>(base.get());
    ASSERT_TRUE(file->setFileSpecifier(FileSpecifier::forPath(image)));
    for (int frameIndex = 0; frameIndex < 2; ++frameIndex) {
      std::unique_ptr<WriteImageFileFrameInterface> frame(file->createFrame());
      ASSERT_TRUE(frame);
      frame->setSize(50, 100);
      frame->setColourKind(kColourGray);
      frame->setBitsPerPixel(8);
      frame->setBitsUsed(8);
      FormatCodecWorldCorrelation world{FileSpecifier()};
      world.setOrigin(100, 100, 0);
      world.setPixelSizes(2, 2);
      world.setValid(true);
      ASSERT_TRUE(frame->addProperty(world));
      if (frameIndex == 1) {
        FormatCodecResourceCorrelation resource{FileSpecifier()};
        resource.copyPlacement(world);
        ASSERT_TRUE(frame->addProperty(resource));
      }
      JfifTest::MemoryRowIterator rows(100, 50, 1);
      file->writeFrame(*frame, rows);
      EXPECT_EQ(file->framesWritten(), 1);
      if (frameIndex == 0) {
        EXPECT_TRUE(exists(dir.file("map.tfw")));
      }
    }
    EXPECT_TRUE(file->failed());
  }
  EXPECT_FALSE(exists(image));
  EXPECT_FALSE(exists(dir.file("map.tfw")));
}

}  // namespace
