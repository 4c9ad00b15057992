/*
 * Checks how an image made from a file gets its tiles: late, all at once, or straight from the
 * file. The fixture writes a gray raw file whose pixels follow a formula, a FileReadDescriptor
 * opens it and an Image is built on that. The tests set the session's switches before building the
 * image, check the loading path it took, then compare pulled rows with the same formula.
 */
#include <gtest/gtest.h>

#include <memory>

#include "support/memory_rows.h"
#include "support/raw_codec.h"
#include "support/test_session.h"
#include "tessa/descriptor/file_read_descriptor.h"
#include "tessa/image/image.h"
#include "tessa/image/tiled_image.h"
#include "tessa/session/host_objects.h"

using namespace Tessa;
using namespace TessaTest;

namespace {

class FileImageTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(session->registerFormatCodec(&codec)); }

  // A gray raw file whose pixels follow their position.
  FileSpecifier grayFile(uint32_t width, uint32_t height) {
    RawImage image;
    image.colourKind = kColourGray;
    image.bitsUsed = 8;
    image.width = width;
    image.height = height;
    for (uint32_t y = 0; y < height; ++y) {
      std::vector<uint8_t> row(width);
      // Wraps at 256 and must stay in step with expected(): pixel (766, 766) is 2298 + 3830 =
      // 6128, stored as 240.
      for (uint32_t x = 0; x < width; ++x) row[x] = static_cast<uint8_t>(x * 3 + y * 5);
      image.rows.push_back(row);
    }
    // Each call overwrites the same file, so a test has to finish with one picture before it makes
    // the next.
    return FileSpecifier::forPath(image.writeTo(session.dir().file("gray.raw")));
  }

  static uint8_t expected(int32_t x, int32_t y) { return static_cast<uint8_t>(x * 3 + y * 5); }

  TestSession session;
  RawCodec codec;
};

}  // namespace

TEST_F(FileImageTest, LargeFramesWithRandomRowAccessAreDelayLoaded) {
  // With direct tile reads left on, the image could take the path of the last test instead.
  session->setDirectTileReadDisabled(true);
  struct Case {
    uint32_t width, height;
    bool delayed;
  };
  // The two sizes bracket the limit: 1,000,000 pixels load at once, 1,100,000 are delayed.
  const Case cases[] = {{1000, 1000, false}, {1100, 1000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    FileReadDescriptor d(grayFile(c.width, c.height));
    Image image(d);
    auto& tiled = dynamic_cast<TiledImage&>(image.rep());
    EXPECT_EQ(tiled.isDelayLoaded(), c.delayed);
    // A region across the last tile edges reads back the file's pixels.
    std::unique_ptr<RowProviderInterface> part(image.createRowProvider(Point{766, 766}, Size{4, 234}));
    // Columns 766 to 769 straddle 768, a multiple of 256, and the 234 rows end at 999, the
    // picture's last.
    auto rows = pullRows(*part);
    // Steps from row 0 to row 233 only, which are file rows 766 and 999.
    for (int32_t y = 0; y < 234; y += 233)
      for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(rows[y][x], expected(766 + x, 766 + y)) << x << "," << y;
  }
}

TEST_F(FileImageTest, ADelayLoadedImageTellsTheMonitorEachTileItLoads) {
  session->setDirectTileReadDisabled(true);
  struct Monitor : ProgressMonitor {
    void progress(int32_t step, int32_t total) override { calls.push_back({step, total}); }
    std::vector<std::pair<int32_t, int32_t>> calls;
  } monitor;
  session->setProgressMonitor(&monitor);
  FileReadDescriptor d(grayFile(1100, 1000));
  Image image(d);
  ASSERT_TRUE(dynamic_cast<TiledImage&>(image.rep()).isDelayLoaded());
  EXPECT_TRUE(monitor.calls.empty());  // nothing is read before it is needed
  const int32_t tiles = static_cast<int32_t>(dynamic_cast<TiledImage&>(image.rep()).numTiles());
  std::unique_ptr<RowProviderInterface> all(image.createRowProvider(Point{0, 0}, Size{1100, 1000}));
  pullRows(*all);
  ASSERT_EQ(static_cast<int32_t>(monitor.calls.size()), tiles);
  // Steps count from 1 here, so the last call reads (tiles, tiles).
  for (int32_t i = 0; i < tiles; ++i) EXPECT_EQ(monitor.calls[size_t(i)], std::make_pair(i + 1, tiles));
  // The monitor is a local and the session belongs to the fixture, so it is detached before it
  // goes out of scope.
  session->setProgressMonitor(nullptr);
}

TEST_F(FileImageTest, DelayLoadModeTwoReadsEverythingAtOnce) {
  session->setDirectTileReadDisabled(true);
  session->setDelayLoadMode(2);
  // The same size is delayed under the default mode, so only the mode can change the outcome.
  FileReadDescriptor d(grayFile(1100, 1000));
  Image image(d);
  EXPECT_FALSE(dynamic_cast<TiledImage&>(image.rep()).isDelayLoaded());
}

TEST_F(FileImageTest, TilesAreReadStraightFromTheFileWhenFirstNeeded) {
  FileReadDescriptor d(grayFile(600, 300));
  Image image(d);
  auto& tiled = dynamic_cast<TiledImage&>(image.rep());
  ASSERT_TRUE(tiled.readsTilesDirectly());
  // The counter is static and keeps earlier reads, so the test compares a difference.
  int before = RawCodec::tilesRead();
  std::unique_ptr<RowProviderInterface> part(image.createRowProvider(Point{300, 280}, Size{10, 1}));
  auto rows = pullRows(*part);
  EXPECT_EQ(RawCodec::tilesRead() - before, 1);  // only the tile holding the region
  for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(rows[0][x], expected(300 + x, 280));

  std::unique_ptr<RowProviderInterface> all(image.createRowProvider(Point(), Size{600, 300}));
  auto whole = pullRows(*all);
  EXPECT_EQ(whole[299][599], expected(599, 299));
  EXPECT_EQ(whole[0][0], expected(0, 0));
}
