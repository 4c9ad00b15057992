/*
 * Opens small raw test files through FileReadDescriptor and checks what it reports and delivers.
 * The fixture registers a RawCodec with a fresh session, and a test describes an image as a
 * RawImage, writes it to the session's directory and opens the resulting specifier. From there the
 * descriptor finds the codec, opens frame 0, builds a data model and hands out row providers. The
 * last test runs such a provider through promotion and reorientation into an image and checks the
 * final pixels.
 */
#include <gtest/gtest.h>

#include <memory>

#include "support/memory_rows.h"
#include "support/raw_codec.h"
#include "support/test_session.h"
#include "tessa/descriptor/file_read_descriptor.h"
#include "tessa/image/image.h"
#include "tessa/model/data_model.h"
#include "tessa/rows/promote_data_model.h"
#include "tessa/rows/reorient_filter.h"

using namespace Tessa;
using namespace TessaTest;

namespace {

class DescriptorTest : public ::testing::Test {
 protected:
  // Registration has to come before a test body opens a file, since a descriptor given just a
  // specifier looks for its codec in the session. ASSERT_TRUE makes a failed registration skip the
  // test body.
  void SetUp() override { ASSERT_TRUE(session->registerFormatCodec(&codec)); }

  // Files land in the session's directory under the given name. A test that needs several files at
  // once must pass different names, or a later file replaces an earlier one.
  FileSpecifier write(const RawImage& image, const char* name = "image.raw") {
    return FileSpecifier::forPath(image.writeTo(session.dir().file(name)));
  }

  TestSession session;
  RawCodec codec;
};

// The common starting image: tests change one field, such as version, orientation or rows, so that
// a failure points to that field.
RawImage grayImage() {
  RawImage g;
  g.colourKind = kColourGray;
  g.bitsUsed = 8;
  g.width = 3;
  g.height = 2;
  g.rows = {{10, 20, 30}, {40, 50, 60}};
  return g;
}

}  // namespace

TEST_F(DescriptorTest, OpensFrameZeroAndDeliversRowsTopFirst) {
  FileSpecifier specifier = write(grayImage());
  EXPECT_EQ(FileReadDescriptor::identifyFormat(specifier, nullptr), kReadable);
  FileReadDescriptor d(specifier);
  // The descriptor refers to the registered codec object itself, not to a copy, which lets other
  // tests read its call counters.
  EXPECT_EQ(d.codec(), &codec);
  EXPECT_EQ(d.frameIndex(), 0);
  EXPECT_EQ(d.numFrames(), 1);
  EXPECT_EQ(d.size(), (Size{3, 2}));
  EXPECT_EQ(d.dataModel().colourKind(), kColourGray);
  std::unique_ptr<RowProviderInterface> rows(d.createRowProvider());
  EXPECT_EQ(rows->bytesPerRow(), 8);
  auto pulled = pullRows(*rows);
  ASSERT_EQ(pulled.size(), 2u);
  EXPECT_EQ(head(pulled[0], 3), (std::vector<uint8_t>{10, 20, 30}));
  EXPECT_EQ(head(pulled[1], 3), (std::vector<uint8_t>{40, 50, 60}));
}

TEST_F(DescriptorTest, BuildsTheDataModelFromTheFrame) {
  RawImage palette;
  palette.colourKind = kColourPalette;
  palette.bitsUsed = 4;
  // The palette is a flat list of red, green and blue bytes, so nine bytes make three entries. The
  // model must report those three, not the 16 that 4 bits could address, and must fill in alpha
  // 255.
  palette.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255};
  palette.rows = {{0}};
  RawImage bitonal;
  bitonal.colourKind = kColourBitonal;
  bitonal.bitsUsed = 1;
  bitonal.rows = {{0x80}};
  RawImage rgb;
  rgb.bitsUsed = 24;
  rgb.rows = {{1, 2, 3, 4}};

  FileReadDescriptor p(write(palette, "p.raw"));
  // The cast to a reference throws if the model has another type, which fails the test before the
  // members are used.
  const auto& model = dynamic_cast<const RgbPalettedModel&>(p.dataModel());
  EXPECT_EQ(model.bitsUsed(), 4);
  EXPECT_EQ(model.numEntries(), 3);
  EXPECT_EQ(model.entry(2), makeRgba(0, 0, 255, 255));

  FileReadDescriptor b(write(bitonal, "b.raw"));
  EXPECT_NE(dynamic_cast<const BitonalModel*>(&b.dataModel()), nullptr);
  FileReadDescriptor r(write(rgb, "r.raw"));
  EXPECT_EQ(r.dataModel().colourKind(), kColourRgb);
  EXPECT_EQ(r.dataModel().bitsUsed(), 24);
}

TEST_F(DescriptorTest, RaisesForFilesItCannotOpen) {
  RawImage unsupported = grayImage();
  unsupported.version = 3;
  RawImage frameless = grayImage();
  frameless.version = 2;  // identified, but the file has no frame
  struct Case {
    const char* name;
    FileSpecifier specifier;
    int32_t code;
  };
  TempDir dir;
  writeFile(dir.file("junk.bin"), "not an image");
  // An unreadable name, foreign content and a missing file share one code, because in each case no
  // codec claims the file. The last two cases are recognised and fail later, with codes of their
  // own. The cases are all built before the loop opens anything, hence the separate names u.raw
  // and f.raw.
  const Case cases[] = {
      {"empty name", FileSpecifier(StringBuffer(), 0), kDescriptorNoCodec},
      {"no codec recognises", FileSpecifier::forPath(dir.file("junk.bin")), kDescriptorNoCodec},
      {"missing file", FileSpecifier::forPath(dir.file("none.raw")), kDescriptorNoCodec},
      {"unsupported variant", write(unsupported, "u.raw"), kDescriptorUnsupportedVariant},
      {"no frame", write(frameless, "f.raw"), kDescriptorNoFrame},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string message;
    EXPECT_EQ(thrownCode<FileDescriptorException>([&] { FileReadDescriptor d(c.specifier); }, &message), c.code);
    EXPECT_EQ(message, "FileReadDescriptorImp::construct");
  }
}

TEST_F(DescriptorTest, ChosenCodecThatNoLongerRecognisesRaisesCodeFour) {
  TempDir dir;
  writeFile(dir.file("junk.bin"), "not an image");
  FileReadDescriptorImp imp;
  // Passing the codec to open skips the search for one. The same junk file that gives
  // kDescriptorNoCodec through FileReadDescriptor therefore gives kDescriptorNotRecognized here.
  EXPECT_EQ(thrownCode<FileDescriptorException>(
                [&] { imp.open(FileSpecifier::forPath(dir.file("junk.bin")), &codec, nullptr); }),
            kDescriptorNotRecognized);
}

TEST_F(DescriptorTest, SelectFrameAndCloseReopen) {
  FileReadDescriptor d(write(grayImage()));
  int opens = codec.openCalls;
  EXPECT_TRUE(d.selectFrame(0));
  EXPECT_EQ(codec.openCalls, opens);  // the current index touches nothing
  // The address is compared as well, so a failed change of frame may not replace the model:
  // references that callers hold stay valid.
  const DataModel* model = &d.dataModel();
  EXPECT_FALSE(d.selectFrame(1));
  EXPECT_EQ(&d.dataModel(), model);  // frame 0's model stays
  EXPECT_EQ(d.frameIndex(), 0);

  d.close();
  EXPECT_EQ(d.size(), (Size{3, 2}));  // reopened lazily
  EXPECT_GT(codec.openCalls, opens);
}

TEST_F(DescriptorTest, CopyReopensTheSameFrame) {
  FileReadDescriptor d(write(grayImage()));
  FileReadDescriptor copy(d);
  std::unique_ptr<RowProviderInterface> rows(copy.createRowProvider());
  EXPECT_EQ(head(pullRows(*rows)[1], 3), (std::vector<uint8_t>{40, 50, 60}));
}

TEST_F(DescriptorTest, OrientedSizeExchangesAxesForCodesFourToSeven) {
  RawImage turned = grayImage();
  turned.orientation = 5;
  // The stored size 3 x 2 becomes 2 x 3 once the image is upright. The filter tests show the
  // layout that each code stands for.
  FileReadDescriptor d(write(turned));
  Size oriented;
  d.getOrientedSize(oriented);
  EXPECT_EQ(oriented, (Size{2, 3}));
  EXPECT_EQ(d.orientation(), 5);
}

TEST_F(DescriptorTest, CorruptRowsRaiseFromTheProvider) {
  RawImage cut = grayImage();
  // The height still says 2. Opening must succeed, as it happens outside the checked call below,
  // and the damage comes to light when the second row is pulled.
  cut.rows = {{10, 20, 30}};  // the second row is missing
  FileReadDescriptor d(write(cut));
  std::unique_ptr<RowProviderInterface> rows(d.createRowProvider());
  EXPECT_EQ(thrownCode<FormatCodecException>([&] { pullRows(*rows); }), kCorruptImage);
}

// The road of the thumbnail path: identify, open, promote to 32-bit RGB,
// reorient, paste into a bottom-up static image.
TEST_F(DescriptorTest, RowsFlowThroughPromotionReorientationAndPaste) {
  RawImage bitonal;
  bitonal.colourKind = kColourBitonal;
  bitonal.bitsUsed = 1;
  bitonal.width = 3;
  bitonal.height = 2;
  bitonal.orientation = 5;  // stored rows are the image's columns, from the right
  bitonal.rows = {{0b10000000}, {0b01000000}};
  FileSpecifier specifier = write(bitonal);
  ASSERT_EQ(FileReadDescriptor::identifyFormat(specifier, nullptr), kReadable);

  FileReadDescriptor d(specifier);
  std::unique_ptr<RowProviderInterface> chain(
      new TessaFilters::PromoteDataModel(d.createRowProvider(), RgbModel(32)));
  ASSERT_TRUE(chain->isValid());
  // The filter takes over the promoter, so release must give up the pointer first. With get
  // instead, reset would delete the promoter while the new filter still reads from it.
  chain.reset(new ReorientFilter(chain.release(), d.orientation()));
  ASSERT_EQ(chain->size(), (Size{2, 3}));
  ASSERT_EQ(chain->bytesPerRow(), 8);

  // Two RGB pixels fill 8 bytes, and there are three upright rows. The 0xEE filling shows up in
  // the comparison if a pixel is not written.
  std::vector<uint8_t> memory(3 * 8, 0xEE);
  {
    // The image works directly on this memory, which the test owns and reads after the image is
    // gone.
    Image image(memory.data(), chain->size(), chain->dataModel(), static_cast<int64_t>(memory.size()));
    image.paste(*chain, Point(), false);
  }
  // Upright rows: row y holds stored column y, from the last stored row to
  // the first. Bit 1 is black, 0 white; every pixel opaque.
  const uint8_t B[4] = {0, 0, 0, 255}, W[4] = {255, 255, 255, 255};
  auto pixel = [&](int row, int x) {
    // Upright row 0 lies last in memory: (2 - 0) x 8 = 16, so its second pixel starts at byte 20.
    const uint8_t* p = memory.data() + (2 - row) * 8 + 4 * x;  // bottom-up
    return std::vector<uint8_t>(p, p + 4);
  };
  auto colour = [](const uint8_t* c) { return std::vector<uint8_t>(c, c + 4); };
  EXPECT_EQ(pixel(0, 0), colour(W));  // stored (row 1, col 0)
  EXPECT_EQ(pixel(0, 1), colour(B));  // stored (row 0, col 0)
  EXPECT_EQ(pixel(1, 0), colour(B));  // stored (row 1, col 1)
  EXPECT_EQ(pixel(1, 1), colour(W));
  EXPECT_EQ(pixel(2, 0), colour(W));
  EXPECT_EQ(pixel(2, 1), colour(W));
}
