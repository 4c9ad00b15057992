/*
 * Checks how map placement travels between an image and the small companion files beside it:
 * world, tab and resource files. The tests put a companion into a temporary directory, read it
 * through the property set iterator or one correlation object, and compare origin and pixel size.
 * An object used alone is given its companion, and for tab files the image size, before read();
 * one that writes is first pointed at its output by retarget().
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

#include "../../support/test_session.h"
#include "tessa/correlation/correlation.h"

using namespace Tessa;

namespace {

std::string slurp(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

const char kWorld[] = "2\n0\n0\n-2\n101\n199\n";

// Runs the body under a comma-decimal locale when the machine has one.
struct CommaLocale {
  // Without the locale installed setlocale answers null and changes nothing, so the test still
  // runs, with a decimal point. Under the German locale the C number functions read and print a
  // comma, which these files must not contain.
  CommaLocale() { active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr; }
  ~CommaLocale() { std::setlocale(LC_ALL, "C"); }
  bool active;
};

TEST(Correlation, WorldFilesReadAndWriteTheirPlacement) {
  CommaLocale comma;
  TessaTest::TempDir dir;
  TessaTest::writeFile(dir.file("map.tif"), "");
  TessaTest::writeFile(dir.file("map.tiw"), kWorld);  // the second candidate
  CorrelationPropertySetIterator set(CorrelationPropertySetIterator::kReading, nullptr,
                                     FileSpecifier::forPath(dir.file("map.tif")), nullptr);
  ASSERT_TRUE(set.readAll(50, 100));
  auto* world = dynamic_cast<FormatCodecWorldCorrelation*>(set.at(0));
  ASSERT_TRUE(world && world->isValid());
  double x, y, z, ux, uy;
  world->getOrigin(x, y, z);
  world->getPixelSizes(ux, uy);
  // The last two lines of the world file give the centre of the upper left pixel. Half a pixel
  // left of 101 is 100; half a pixel above 199 is 200, and 50 rows of 2 below that give 100, so
  // the origin is the lower left corner.
  EXPECT_DOUBLE_EQ(x, 100);
  EXPECT_DOUBLE_EQ(y, 100);
  EXPECT_DOUBLE_EQ(ux, 2);
  EXPECT_DOUBLE_EQ(uy, 2);
  EXPECT_DOUBLE_EQ(world->rotation(), 0);

  world->retarget(FileSpecifier::forPath(dir.file("OUT.TIF")));
  world->write();
  const std::string written = slurp(dir.file("OUT.TFW"));
  std::istringstream lines(written);
  std::string line;
  std::vector<std::string> got;
  while (std::getline(lines, line)) got.push_back(line);
  ASSERT_EQ(got.size(), 6u);
  for (const auto& l : got) EXPECT_EQ(l.size(), 37u) << l;
  EXPECT_NE(got[4].find("101.00000000000000"), std::string::npos);
  EXPECT_NE(got[3].find("-2.00000000000000"), std::string::npos);
}

TEST(Correlation, UnusableWorldAndTabFilesAreInvalid) {
  TessaTest::TempDir dir;
  const FileSpecifier image = FileSpecifier::forPath(dir.file("a.jpg"));
  const std::pair<std::string, std::string> cases[] = {
      {"a.jgw", ""}, {"a.jgw", std::string(1024, '1')}, {"a.jgw", "1\n0\n0\n-1\n5\n"},
      {"a.jgw", "0\n0\n0\n0\n5\n6\n"},  // no pixel size
      {"a.tab", "(1000, 2000) (0, 0)\n(1100, 1900) (0, 100)\n"},  // equal columns
      {"a.tab", "(1000, 2000) (5, 5)\n"}};
  for (const auto& [name, text] : cases) {
    // Both companions go before each case, or a file left by the previous case could be the one
    // that is read.
    for (const char* other : {"a.jgw", "a.tab"}) std::remove(dir.file(other).c_str());
    TessaTest::writeFile(dir.file(name), text);
    CorrelationPropertySetIterator set(CorrelationPropertySetIterator::kReading, nullptr, image, nullptr);
    EXPECT_FALSE(set.readAll(100, 100)) << name << ": " << text.substr(0, 40);
  }
}

TEST(Correlation, TabControlPoints) {
  CommaLocale comma;
  TessaTest::TempDir dir;
  TessaTest::writeFile(dir.file("m.png"), "");
  TessaTest::writeFile(dir.file("m.png").substr(0, dir.file("m.png").size() - 4) + ".tab",
                       "!table\n  Type \"RASTER\"\n(1000.0, 2000) (0, 0) Label \"a\",\n"
                       "(1100, 1900) (100, 100) Label \"b\"\n");
  FormatCodecTabCorrelation tab(FileSpecifier::forPath(dir.file("m.png")));
  tab.setCompanionFile(FileSpecifier::forPath(dir.file("m.tab")));
  tab.setImageSize(100, 100);
  ASSERT_TRUE(tab.read());
  double x, y, z, ux, uy;
  tab.getOrigin(x, y, z);
  tab.getPixelSizes(ux, uy);
  // A control point ties a map position to a pixel centre. 100 map units over 100 columns make 1
  // unit per pixel, so the left edge is 1000 - 0.5 and the bottom edge is 2000 + 0.5 - 100.
  EXPECT_DOUBLE_EQ(x, 999.5);
  EXPECT_DOUBLE_EQ(y, 1900.5);
  EXPECT_DOUBLE_EQ(ux, 1);
  EXPECT_DOUBLE_EQ(uy, 1);
}

TEST(Correlation, ResourceFilesRoundTripAndRefuseLies) {
  TessaTest::TempDir dir;
  for (int32_t bits : {1, 8}) {
    FormatCodecResourceCorrelation out(FileSpecifier::forPath(dir.file("r.tif")));
    out.retarget(FileSpecifier::forPath(dir.file("r.tif")));
    out.setOrigin(12.5, -3.25, 0);
    out.setUnitFactors(2, 4);
    const uint8_t colour[4] = {1, 2, 3, 0};
    out.setColour(colour);
    out.setValid(true);
    out.setBitsUsed(bits);
    out.write();
    FormatCodecResourceCorrelation in(FileSpecifier::forPath(dir.file("r.tif")));
    in.setCompanionFile(FileSpecifier::forPath(dir.file("r.res")));
    ASSERT_TRUE(in.read()) << bits;
    double x, y, z, fx, fy;
    in.getOrigin(x, y, z);
    in.getUnitFactors(fx, fy);
    EXPECT_EQ(x, 12.5);
    EXPECT_EQ(y, -3.25);
    EXPECT_EQ(fy, 4);
    EXPECT_EQ(in.colour()[2], 3);

    // The same file with its offsets pointing past its end.
    std::string bytes = slurp(dir.file("r.res"));
    const size_t at = bits == 1 ? 48 : 54;  // the record offset / the first double's offset
    // Both bytes change so that the offset lands far beyond this small file in either byte order.
    bytes[at] = '\xF0';
    bytes[at + 1] = '\xFF';
    TessaTest::writeFile(dir.file("r.res"), bytes);
    EXPECT_FALSE(in.read());
  }
  FormatCodecResourceCorrelation none(FileSpecifier::forPath(dir.file("z.tif")));
  none.retarget(FileSpecifier::forPath(dir.file("z.tif")));
  EXPECT_EQ(TessaTest::thrownCode<FileIOException>([&] { none.write(); }), 5);
}

TEST(Correlation, CompanionNames) {
  EXPECT_EQ(companionCandidates("/d/map.tif", "WLD"),
            (std::vector<std::string>{"/d/map.tfw", "/d/map.tiw", "/d/map.wld"}));
  EXPECT_EQ(companionCandidates("/d/MAP.JPG", "WLD").front(), "/d/MAP.JGW");
  // An extension of three letters gives its first and last letter plus w; this longer one keeps
  // all its letters and gets the w added.
  EXPECT_EQ(companionCandidates("/d/a.jpeg", "WLD").front(), "/d/a.jpegw");
  // The dot in the directory name does not start an extension, so the name gets a bare w.
  EXPECT_EQ(companionCandidates("/d.x/a", "WLD").front(), "/d.x/a.w");
  EXPECT_EQ(companionCandidates("/d/a.tif", "RES").front(), "/d/a.res");
}

}  // namespace
