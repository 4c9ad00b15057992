/*
 * Tests images over caller memory (StaticImage) and images cut into tiles that can be paged to
 * disk (TiledImage). Providers from MemoryRows feed both kinds, through paste or at construction,
 * and the results are checked as raw bytes or by pulling rows back through createRowProvider. Each
 * test opens its own session, which holds the memory limit, page files, page file provider and
 * progress monitor, so these are set before the image that should feel them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "support/memory_rows.h"
#include "support/test_session.h"
#include "tessa/image/image.h"
#include "tessa/image/paging_system.h"
#include "tessa/image/static_image.h"
#include "tessa/image/tiled_image.h"
#include "tessa/session/host_objects.h"

using namespace Tessa;
using namespace TessaTest;

namespace {

using Bytes = std::vector<uint8_t>;

// A gray picture whose pixel values follow a pattern of their position.
std::vector<Bytes> pattern(int32_t width, int32_t height) {
  std::vector<Bytes> rows(static_cast<size_t>(height), Bytes(static_cast<size_t>(width)));
  // The shifted y keeps tiles below one another different. Without it the value would repeat every
  // 256 rows, the tile edge, and a mixed-up tile could pass: (0, 0) gives 0, while (0, 256) gives
  // 0 ^ 32 = 32.
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) rows[y][x] = static_cast<uint8_t>((x * 7 + y * 13) ^ (y >> 3));
  return rows;
}

// Claims a size without holding the rows.
class ClaimedSize : public MemoryRows {
 public:
  // The base gets no rows, so pulling one would index an empty vector. Use this only where the
  // size is refused before any row is read.
  explicit ClaimedSize(Size size) : MemoryRows(RgbModel(32), 1, {}), size_(size) {}
  void getSize(Size& out) const override { out = size_; }
  int32_t rowsRemaining() const override { return size_.height; }

 private:
  Size size_;
};

// Counts how often the session asks for another page file, and grants or refuses by a flag the
// test can flip. A refusal still fills in both outputs, so only the return value tells them apart.
class CountingProvider : public PageFileProvider {
 public:
  explicit CountingProvider(std::string dir) : dir_(std::move(dir)) {}
  bool providePageFile(int64_t, FileSpecifier& file, int64_t& maxBytes) override {
    ++asked;
    file = FileSpecifier::forPath(dir_ + "/more.tmp");
    maxBytes = 64 * 1024;  // room for one tile
    return grant;
  }
  int asked = 0;
  bool grant = true;

 private:
  std::string dir_;
};

}  // namespace

TEST(StaticImage, StoresProviderRowsBottomUp) {
  TestSession session;
  const Rgba red = makeRgba(255, 0, 0), blue = makeRgba(0, 0, 255);
  // Red is the provider's first row, so it must end up in the last 8 of the 16 bytes, with blue in
  // the first 8.
  MemoryRows rows(RgbModel(32), 2, {rgbaBytes({red, red}), rgbaBytes({blue, blue})});
  Bytes memory(16);
  Image image(memory.data(), Size{2, 2}, RgbModel(32), 16);
  EXPECT_EQ(dynamic_cast<StaticImage&>(image.rep()).bytesPerRow(), 8);
  image.paste(rows, Point(), false);
  EXPECT_EQ(Bytes(memory.begin(), memory.begin() + 8), rgbaBytes({blue, blue}));
  EXPECT_EQ(Bytes(memory.begin() + 8, memory.end()), rgbaBytes({red, red}));
}

TEST(StaticImage, WritesOnlyWhatFitsTheImage) {
  TestSession session;
  // Width 3, 8-bit: 8 bytes per row; row r starts at (height - 1 - r) x 8.
  Bytes memory(16, 0xAA);
  Image image(memory.data(), Size{3, 2}, RgbGrayModel(), 16);
  auto& rep = dynamic_cast<StaticImage&>(image.rep());
  EXPECT_EQ(rep.rowAddress(0), memory.data() + 8);

  // One row more than the image holds: {7, 8, 9} has no place and must not be written before or
  // after the 16 bytes.
  MemoryRows taller(RgbGrayModel(), 3, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  image.paste(taller, Point(), false);
  EXPECT_EQ(head(Bytes(memory.begin() + 8, memory.end()), 3), (Bytes{1, 2, 3}));
  EXPECT_EQ(head(memory, 3), (Bytes{4, 5, 6}));

  // A wider provider at an offset: clipped at the right edge, the rest of
  // the row left alone.
  MemoryRows wider(RgbGrayModel(), 5, {{21, 22, 23, 24, 25}});
  // Image row 1 starts at byte 0, so {4, 5, 6} becomes {4, 21, 22}: column 0 lies left of the
  // offset, and 23 to 25 fall past the right edge.
  image.paste(wider, Point{1, 1}, false);
  EXPECT_EQ(head(memory, 3), (Bytes{4, 21, 22}));
  EXPECT_EQ(memory[3], 0); // the pasted padding of row 1 from the first paste

  // Rows above the image are read and dropped.
  MemoryRows above(RgbGrayModel(), 3, {{31, 32, 33}, {41, 42, 43}});
  // At y = -1 the first row lands above the image, yet it must still be pulled so that the second
  // one reaches image row 0.
  image.paste(above, Point{0, -1}, false);
  EXPECT_EQ(head(Bytes(memory.begin() + 8, memory.end()), 3), (Bytes{41, 42, 43}));
}

TEST(StaticImage, ConvertsProvidersOfAnotherModel) {
  TestSession session;
  Bytes memory(8);
  Image image(memory.data(), Size{2, 1}, RgbModel(32), 8);
  // The top bit is the leftmost pixel, and a set bit is black: 1 then 0 gives black, white.
  MemoryRows bitonal(BitonalModel(), 2, {{0b10000000}});
  image.paste(bitonal, Point(), false);
  EXPECT_EQ(memory, rgbaBytes({makeRgba(0, 0, 0), makeRgba(255, 255, 255)}));

  Bytes indexes(8);
  Image palette(indexes.data(), Size{2, 1}, RgbPalettedModel(2), 8);
  MemoryRows rgb(RgbModel(32), 2, {rgbaBytes({0, 0})});
  std::string message;
  // Bitonal rows convert to RGB above, but RGB rows are not turned into palette indexes; the paste
  // throws instead.
  EXPECT_EQ(thrownCode<ImageException>([&] { palette.paste(rgb, Point(), false); }, &message), 1);
  EXPECT_EQ(message, "StaticImage::paste");
}

TEST(StaticImage, RejectsBadConstructionAndSettings) {
  TestSession session;
  Bytes memory(64);
  struct Case {
    const char* name;
    uint8_t* pixels;
    Size size;
    int64_t bytes;
    int32_t code;
  };
  // The last column is the expected code. At 4 bytes a pixel, 9 x 9 needs 324 bytes against the 64
  // given, and a row of 0x7FFFFFFF pixels needs about 8.6 billion, more than 32 bits can count.
  const Case cases[] = {
      {"no memory", nullptr, {2, 2}, -1, 7},
      {"zero width", memory.data(), {0, 2}, -1, 2},
      {"negative height", memory.data(), {2, -1}, -1, 2},
      {"memory too small", memory.data(), {9, 9}, 64, 3},
      {"rows past 32 bits", memory.data(), {0x7FFFFFFF, 2}, -1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(thrownCode<ImageConstructionException>(
                  [&] { Image image(c.pixels, c.size, RgbModel(32), c.bytes); }),
              c.code);
  }
  StaticImage image(memory.data(), Size{2, 2}, RgbGrayModel(), 64);
  // The colour is given in RGB while the image is gray.
  EXPECT_EQ(thrownCode<ImageException>([&] { image.setClearColor(ColorValue{0, 0, kModelRgb}); }), 4);
  EXPECT_EQ(thrownCode<ImageException>([&] { image.setDataModel(RgbModel()); }), 1);
  image.setDataModel(RgbPalettedModel(4));  // same data type
  EXPECT_EQ(image.dataModel().colourKind(), kColourPalette);
  // A 2 x 2 region at (1, 1) would reach column 2 and row 2 of a 2 x 2 image. The delete frees the
  // provider should the call not throw.
  EXPECT_EQ(thrownCode<ImageException>([&] { delete image.createRowProvider(Point{1, 1}, Size{2, 2}); }), 3);
}

TEST(TiledImage, PagesTilesPastTheBudgetAndReadsThemBackIdentical) {
  TestSession session;
  // The request is raised to the minimum, so the limit reads back as 32.
  session->setMemoryLimit(16);  // the smallest budget: 2 units, 32 KiB
  EXPECT_EQ(session->memoryLimit(), 32);
  const int32_t width = 1000, height = 700;
  auto rows = pattern(width, height);
  Image image(new MemoryRows(RgbGrayModel(), width, rows), 0, TiledImage::kDefaultTileClass);
  auto& tiled = dynamic_cast<TiledImage&>(image.rep());
  EXPECT_EQ(tiled.tileEdge(), 256);
  // 1000 / 256 rounds up to 4 columns and 700 / 256 to 3 rows.
  EXPECT_EQ(tiled.numTiles(), 12);
  // One row of tiles is held in memory at a time; the rest is paged.
  EXPECT_EQ(tiled.numTileSlots(), 4);
  EXPECT_GE(tiled.numPagedTiles(), 8);

  std::unique_ptr<RowProviderInterface> back(image.createRowProvider(Point(), Size{width, height}));
  auto read = pullRows(*back);
  ASSERT_EQ(read.size(), rows.size());
  // Only the first 1000 bytes are compared, as a pulled row keeps any padding of its model.
  for (int32_t y = 0; y < height; ++y) ASSERT_EQ(head(read[y], width), rows[y]) << "row " << y;

  // A region across tile edges.
  std::unique_ptr<RowProviderInterface> region(image.createRowProvider(Point{250, 510}, Size{20, 3}));
  auto part = pullRows(*region);
  // Row 512 is the first of the third row of tiles, and columns 250 to 269 cross the edge at 256.
  EXPECT_EQ(head(part[2], 20), Bytes(rows[512].begin() + 250, rows[512].begin() + 270));

  session->flushImage(image);
  // The flush also writes out the tiles still held in memory, so all 12 count as paged.
  EXPECT_EQ(tiled.numPagedTiles(), 12);
}

// Keeps every (step, total) it is told.
class RecordingMonitor : public ProgressMonitor {
 public:
  void progress(int32_t step, int32_t total) override { calls.push_back({step, total}); }
  std::vector<std::pair<int32_t, int32_t>> calls;
};

TEST(TiledImage, TellsTheProgressMonitorEveryRowOfAFill) {
  TestSession session;
  RecordingMonitor monitor;
  EXPECT_EQ(session->setProgressMonitor(&monitor), nullptr);
  const int32_t width = 300, height = 5;
  {
    // Code 4 turns the rows into columns: the steps still count rows read.
    Image image(new MemoryRows(RgbGrayModel(), width, pattern(width, height)), 4, TiledImage::kDefaultTileClass);
  }
  std::vector<std::pair<int32_t, int32_t>> want;
  // Six calls for five rows: step 0 comes before the first row and step 5 after the last. The
  // total stays 5 although the turned image is 300 rows high.
  for (int32_t step = 0; step <= height; ++step) want.push_back({step, height});
  EXPECT_EQ(monitor.calls, want);
  // Without a monitor nothing is told.
  session->setProgressMonitor(nullptr);
  monitor.calls.clear();
  Image again(new MemoryRows(RgbGrayModel(), width, pattern(width, height)), 0, TiledImage::kDefaultTileClass);
  EXPECT_TRUE(monitor.calls.empty());
}

TEST(TiledImage, AsksThePageFileProviderWhenThePageFilesAreFull) {
  TestSession session(64 * 1024);  // page file 0 holds one 64 KiB tile
  session->setMemoryLimit(16);
  CountingProvider more(session.dir().path());
  session->setPageFileProvider(&more);
  // 3 x 3 tiles, one row of them in memory: six are paged, one per file.
  auto rows = pattern(600, 600);
  Image image(new MemoryRows(RgbGrayModel(), 600, rows), 0, TiledImage::kDefaultTileClass);
  // The session's own file takes the first of the six paged tiles, so the provider is asked for
  // the other five.
  EXPECT_EQ(more.asked, 5);
  EXPECT_EQ(session->pageVolume().numPageFiles(), 6);
  std::unique_ptr<RowProviderInterface> back(image.createRowProvider(Point(), Size{600, 600}));
  EXPECT_EQ(head(pullRows(*back).at(599), 600), rows[599]);

  // The first image is still alive and holds every page, so a second one needs a new file at once
  // and fails when it is refused.
  more.grant = false;
  std::string message;
  EXPECT_EQ(thrownCode<SystemException>(
                [&] { Image full(new MemoryRows(RgbGrayModel(), 600, rows), 0, TiledImage::kDefaultTileClass); },
                &message),
            4);
  EXPECT_NE(message.find("page"), std::string::npos);
  // The provider is declared after the session and is destroyed before it, so the session must let
  // go of it first.
  session->setPageFileProvider(nullptr);
}

TEST(TiledImage, RefusesSizesAndClassesItCannotHold) {
  TestSession session;
  EXPECT_EQ(thrownCode<ImageConstructionException>(
                [] { Image i(new ClaimedSize(Size{0x7FFFFFFF, 0x7FFFFFFF}), 0, 5); }),
            kImageTooLarge);
  EXPECT_EQ(thrownCode<ImageConstructionException>([] { Image i(new ClaimedSize(Size{0, 5}), 0, 5); }),
            kBadImageSize);
  // One real row of 8 pixels is a valid size, so the refusal comes from the tile class.
  EXPECT_EQ(thrownCode<ImageConstructionException>(
                [] { Image i(new MemoryRows(BitonalModel(), 8, {{0}}), 0, 2); }),
            0);
}

TEST(TiledImage, OutlivingItsSessionLeavesTheNextOneAlone) {
  auto first = std::make_unique<TestSession>();
  auto image = std::make_unique<Image>(new MemoryRows(RgbGrayModel(), 300, pattern(300, 300)), 0,
                                       TiledImage::kDefaultTileClass);
  first.reset();  // the session ends while the image lives
  TestSession second;
  std::vector<uint8_t> pixels(8);
  // The only image registered with the second session. If destroying the old one touched the
  // current session's record, hasImages() would turn false.
  Image other(pixels.data(), Size{1, 1}, RgbGrayModel());
  image.reset();
  EXPECT_TRUE(second->hasImages());  // the old image did not unregister this one
}
