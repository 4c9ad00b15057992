// Companion files of JPEGs: world files read beside the image (with the
// header's density passed on) and written beside the output.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "../../support/test_session.h"
#include "jfif_test_support.h"
#include "jpeg_builder.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/codec/write_interfaces.h"
#include "tessa/codecs/jfif/jfif_codec.h"
#include "tessa/correlation/correlation.h"
#include "tessa/model/data_model.h"
#include "tessa/session/host_objects.h"

using namespace Tessa;
using JfifTest::JpegSpec;
using JfifTest::makeJpeg;

namespace {

// Origin (100, 100) and 2 x 2 ground units per pixel for a 100 x 50 image.
const char kWorld[] = "2\n0\n0\n-2\n101\n199\n";

// Binary mode keeps line ends as they are on disk. A file that can't be opened gives an empty
// string, so a missing companion fails the comparison instead of throwing.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A directory counts as existing too, since only the success of stat is looked at.
bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Gives one file for every companion asked for.
class FixedLocator : public CompanionFileLocator {
 public:
  explicit FixedLocator(std::string path) : path_(std::move(path)) {}
  bool locate(const ImageFormatCodec*, const FileSpecifier&, const char* extension,
              FileSpecifier& result) override {
    // The WLD request alone gets the path. For other extensions the answer is false and result
    // stays untouched, so the placement can't be offered as another kind of companion.
    if (std::string(extension) != "WLD") return false;
    result = FileSpecifier::forPath(path_);
    return true;
  }

 private:
  std::string path_;
};

// Each comparison adds 0 or 1, so the sum counts world and resource correlations alike; the type
// code does not tell them apart.
int32_t correlationsIn(const FormatCodecPropertySetIterator& set) {
  int32_t n = 0;
  for (int32_t i = 0; i < set.count(); ++i) n += set.at(i)->type() == kPropertyCorrelation;
  return n;
}

// Registers the codec before each test. A failed registration is fatal in SetUp, so the test body
// does not run.
class JfifCompanion : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(session->registerFormatCodec(&codec)); }

  TessaTest::TestSession session;
  JfifFormatCodec codec;
};

// For each row, writes the image and perhaps a companion, reads all pixels, and then compares the
// property list with the single property lookup. A broken companion must cost the placement only,
// never the image.
TEST_F(JfifCompanion, WorldFilesBesideTheImageGiveAPlacementWithTheDensity) {
  struct Case {
    const char* what;
    const char* companion;  // written beside map.jpg (or found by the locator), or none
    const char* text;
    int jfifUnit, xDensity, yDensity;
    bool throughLocator;
    bool valid;
    // Read only for rows with a valid placement; the others leave the loop earlier.
    int32_t unitCode;
  };
  // JFIF units 1, 2 and 0 must arrive as per inch, per centimetre and no unit. The horizontal and
  // vertical densities differ in the first two rows, so swapped values would show. The broken
  // world file has three of the six lines.
  const Case cases[] = {
      {"world file", "map.jgw", kWorld, 1, 300, 150, false, true, FormatCodecExternalCorrelation::kDensityPerInch},
      {"second candidate", "map.jpw", kWorld, 2, 40, 20, false, true,
       FormatCodecExternalCorrelation::kDensityPerCentimetre},
      {"locator", "placement.txt", kWorld, 0, 1, 1, true, true, FormatCodecExternalCorrelation::kDensityNoUnit},
      {"broken world file", "map.jgw", "2\n0\n0\n", 1, 300, 150, false, false, 0},
      {"world file of garbage", "map.jgw", "\x01\xff nonsense\n", 1, 300, 150, false, false, 0},
      {"no companion", nullptr, "", 1, 300, 150, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TessaTest::TempDir dir;
    JpegSpec s;
    s.width = 100;
    s.height = 50;
    s.densityUnit = c.jfifUnit;
    s.xDensity = c.xDensity;
    s.yDensity = c.yDensity;
    const std::string image = dir.file("map.jpg");
    TessaTest::writeFile(image, makeJpeg(s));
    // The locator row stores the text as placement.txt, a name unrelated to map.jpg, so finding it
    // depends on the locator.
    if (c.companion) TessaTest::writeFile(dir.file(c.companion), c.text);
    FixedLocator locator(dir.file(c.companion ? c.companion : "none"));

    // The locator is made for each row but passed only where the row asks for it; with a null one
    // the codec looks beside the image by itself.
    std::unique_ptr<ReadImageFileInterface> file(
        codec.openForRead(FileSpecifier::forPath(image), c.throughLocator ? &locator : nullptr));
    std::unique_ptr<ReadImageFileFrameInterface> frame(file->openFrame(0));
    ASSERT_TRUE(frame);
    // The image reads whatever its companions hold.
    RgbModel model(24);
    std::unique_ptr<RowIteratorInterface> rows(frame->createRowIterator(model));
    ASSERT_TRUE(rows);
    DataBuffer row(rows->rowBytes());
    rows->start();
    for (int32_t y = 0; y < 50; ++y) {
      rows->copyRow(row);
      rows->next();
    }
    rows->finish();

    std::unique_ptr<FormatCodecPropertySetIterator> all(frame->properties());
    ASSERT_GT(all->count(), 0);
    EXPECT_EQ(correlationsIn(*all), c.valid ? 1 : 0);
    // Unit 0 with density 1 x 1 gives no density property, so in that row the correlation comes
    // first in the list.
    EXPECT_EQ(all->at(0)->type(), c.jfifUnit == 0 ? kPropertyCorrelation : kPropertyDensity);
    std::unique_ptr<FormatCodecPropertyInterface> found(frame->property(kPropertyCorrelation));
    if (!c.valid) {
      EXPECT_EQ(found, nullptr);
      continue;
    }
    EXPECT_EQ(all->at(all->count() - 1)->type(), kPropertyCorrelation);  // after the frame's own
    // Other correlations share the same property type, so the cast is what proves that this one
    // came from a world file.
    auto* world = dynamic_cast<FormatCodecWorldCorrelation*>(found.get());
    ASSERT_TRUE(world && world->isValid());
    double x, y, z, ux, uy, h, v;
    int32_t unit = -1;
    world->getOrigin(x, y, z);
    world->getPixelSizes(ux, uy);
    world->getDensity(h, v, unit);
    // The world file places the centre of the upper left pixel at (101, 199). Half a pixel is 1
    // unit, so the left edge is 100 and the top edge 200; 50 rows of 2 units below that give the
    // origin y of 100.
    EXPECT_DOUBLE_EQ(x, 100);
    EXPECT_DOUBLE_EQ(y, 100);
    EXPECT_DOUBLE_EQ(ux, 2);
    EXPECT_DOUBLE_EQ(uy, 2);
    EXPECT_EQ(h, c.xDensity);
    EXPECT_EQ(v, c.yDensity);
    EXPECT_EQ(unit, c.unitCode);
  }
}

// A stream has no path beside which a companion could lie. Reading therefore yields the density
// alone, and writing neither offers nor accepts a correlation.
TEST_F(JfifCompanion, StreamsHaveNoCompanions) {
  JpegSpec s;
  s.densityUnit = 1;
  s.xDensity = s.yDensity = 72;
  JfifTest::MemoryStream in(makeJpeg(s));
  std::unique_ptr<ReadImageFileInterface> file(codec.openStreamForRead(&in));
  std::unique_ptr<ReadImageFileFrameInterface> frame(file->openFrame(0));
  ASSERT_TRUE(frame);
  std::unique_ptr<FormatCodecPropertySetIterator> all(frame->properties());
  EXPECT_EQ(all->count(), 1);
  EXPECT_EQ(frame->property(kPropertyCorrelation), nullptr);

  JfifTest::MemoryStream out;
  std::unique_ptr<WriteImageFileInterface> writer(codec.openStreamForWrite(&out));
  std::unique_ptr<WriteImageFileFrameInterface> target(writer->createFrame());
  std::unique_ptr<FormatCodecPropertySetIterator> defaults(target->defaultProperties());
  EXPECT_EQ(correlationsIn(*defaults), 0);
  FormatCodecWorldCorrelation placed{FileSpecifier()};
  // Marked valid so that the refusal below comes from the stream target and not from a missing
  // placement.
  placed.setValid(true);
  EXPECT_FALSE(target->addProperty(placed));
}

// Adds a writer helper and an output directory. A fatal assertion inside the helper ends the
// helper only, so the calling test would still run its own checks.
class JfifCompanionWrite : public JfifCompanion {
 protected:
  // Writes a 100 x 50 gray JPEG to `name` with a world placement of
  // origin (100, 100) and 2 x 2 units per pixel.
  void writeWithWorld(const std::string& path) {
    std::unique_ptr<WriteImageFileInterface> file(codec.createWriter());
    // The path is set before the frame is made. A frame with a file path offers the two
    // correlation properties that a stream's frame lacks.
    ASSERT_TRUE(file->setFileSpecifier(FileSpecifier::forPath(path)));
    std::unique_ptr<WriteImageFileFrameInterface> frame(file->createFrame());
    frame->setColourKind(kColourGray);
    // Height comes first here: 50 rows of 100 pixels.
    frame->setSize(50, 100);
    std::unique_ptr<FormatCodecPropertySetIterator> defaults(frame->defaultProperties());
    ASSERT_EQ(defaults->count(), 6);  // density, quality, comment, progressive, then world and resource
    EXPECT_EQ(defaults->at(4)->type(), kPropertyCorrelation);
    EXPECT_EQ(defaults->at(5)->type(), kPropertyCorrelation);

    std::unique_ptr<FormatCodecPropertyInterface> made(frame->createProperty(kPropertyCorrelation));
    auto* world = dynamic_cast<FormatCodecWorldCorrelation*>(made.get());
    ASSERT_TRUE(world);
    // A correlation is refused until setValid(true), so origin and sizes have to be filled in
    // before it is added.
    EXPECT_FALSE(frame->addProperty(*world));  // no placement yet
    world->setOrigin(100, 100, 0);
    world->setPixelSizes(2, 2);
    world->setValid(true);
    EXPECT_TRUE(frame->addProperty(*world));
    JfifTest::MemoryRowIterator rows(100, 50, 1);
    // The companion is written during this call or when the objects are destroyed, so a failure
    // reaches the caller as an exception from the helper.
    file->writeFrame(*frame, rows);
  }

  TessaTest::TempDir dir;
};

TEST_F(JfifCompanionWrite, AWorldCorrelationIsWrittenBesideTheJpeg) {
  writeWithWorld(dir.file("x.jpg"));
  std::string want;
  for (double v : {2.0, 0.0, 0.0, -2.0, 101.0, 199.0}) {
    // Each of the six values takes one line, 37 characters wide with 14 decimals. The comparison
    // is on bytes, so a change in width or precision breaks it.
    char line[64];
    std::snprintf(line, sizeof line, "%37.14lf\n", v);
    want += line;
  }
  EXPECT_EQ(readFile(dir.file("x.jgw")), want);
  // No resource correlation was added, so its companion must not appear.
  EXPECT_FALSE(exists(dir.file("x.res")));

  // And the copy is placed where the original was.
  std::unique_ptr<ReadImageFileInterface> file(codec.openForRead(FileSpecifier::forPath(dir.file("x.jpg"))));
  std::unique_ptr<ReadImageFileFrameInterface> frame(file->openFrame(0));
  ASSERT_TRUE(frame);
  std::unique_ptr<FormatCodecPropertyInterface> found(frame->property(kPropertyCorrelation));
  auto* back = dynamic_cast<FormatCodecCorrelation*>(found.get());
  ASSERT_TRUE(back);
  double x, y, z;
  back->getOrigin(x, y, z);
  EXPECT_DOUBLE_EQ(x, 100);
  EXPECT_DOUBLE_EQ(y, 100);
}

TEST_F(JfifCompanionWrite, AFailingCompanionWriteRemovesTheJpeg) {
  // A directory where the world file should go.
  ASSERT_EQ(::mkdir(dir.file("y.jgw").c_str(), 0700), 0);
  // The file inside keeps the directory from being removed as an empty one, so the world file
  // can't take its place.
  TessaTest::writeFile(dir.file("y.jgw/keep"), "x");
  EXPECT_EQ(TessaTest::thrownCode<FileIOException>([&] { writeWithWorld(dir.file("y.jpg")); }), 5);
  // The JPEG must not stay behind when its placement could not be written.
  EXPECT_FALSE(exists(dir.file("y.jpg")));
}

}  // namespace
