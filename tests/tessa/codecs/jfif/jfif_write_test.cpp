// Writing JPEG files, and reading and writing through data streams.

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "../../support/test_session.h"
#include "jfif_test_support.h"
#include "jpeg_builder.h"
#include "tessa/codec/data_stream.h"
#include "tessa/codec/property_values.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/codec/write_interfaces.h"
#include "tessa/codecs/jfif/jfif_codec.h"
#include "tessa/codecs/jfif/jfif_properties.h"
#include "tessa/codecs/jfif/jfif_writer.h"
#include "tessa/descriptor/file_read_descriptor.h"
#include "tessa/model/data_model.h"
#include "tessa/rows/data_buffer.h"

using namespace Tessa;
using JfifTest::MemoryStream;
using JfifTest::readRows;
using Rows = JfifTest::MemoryRowIterator;

namespace {

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string, so a
// missing output shows up as a failed comparison.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test its own session with the codec registered in it, which is how the read-back test
// can open a file by its path without naming a codec.
class JfifWrite : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(session->registerFormatCodec(&codec)); }

  std::unique_ptr<WriteImageFileFrameInterface> frame(WriteImageFileInterface& file, int32_t kind,
                                                      int32_t w, int32_t h) {
    std::unique_ptr<WriteImageFileFrameInterface> f(file.createFrame());
    f->setColourKind(kind);
    // The height comes first here, while frame() takes the width first.
    f->setSize(h, w);
    return f;
  }
  // Asks for the same file name on each call, so a test that writes twice relies on the codec
  // accepting an existing path and must keep the returned bytes, not the file. The bytes are read
  // while the writer is still alive, so writeFrame itself has to complete the file.
  std::string writeJpeg(int32_t kind, const std::vector<const FormatCodecPropertyInterface*>& props,
                        int32_t w = 24, int32_t h = 10) {
    std::string path = session.dir().file("out.jpg");
    std::unique_ptr<WriteImageFileInterface> file(codec.createWriter());
    EXPECT_TRUE(file->setFileSpecifier(FileSpecifier::forPath(path)));
    auto f = frame(*file, kind, w, h);
    for (auto* p : props) EXPECT_TRUE(f->addProperty(*p));
    // RGB rows carry four bytes per pixel, the fourth being alpha; gray rows carry one.
    Rows rows(w, h, kind == kColourRgb ? 4 : 1);
    file->writeFrame(*f, rows);
    EXPECT_TRUE(rows.finished);
    return readFile(path);
  }

  TessaTest::TestSession session;
  JfifFormatCodec codec;
};

// libjpeg scales its quantisation tables by the quality, so equal luminance tables show that the
// setting reached the encoder. A default-constructed JfifCompression has to match quality 100,
// while a frame without the property has to match 75.
TEST_F(JfifWrite, QualityPassesToTheEncoderAndOutOfRangeIsIgnored) {
  auto tableAt = [](int q) {
    JfifTest::JpegSpec s;
    s.quality = q;
    return JfifTest::lumaTable(JfifTest::makeJpeg(s));
  };
  JfifCompression q75(75), q100;
  EXPECT_EQ(JfifTest::lumaTable(writeJpeg(kColourRgb, {&q75})), tableAt(75));
  EXPECT_EQ(JfifTest::lumaTable(writeJpeg(kColourRgb, {&q100})), tableAt(100));
  JfifCompression q101;
  EXPECT_FALSE(q101.setValue(101));
  EXPECT_EQ(JfifTest::lumaTable(writeJpeg(kColourRgb, {})), tableAt(75));  // library default
  // Another format's compression level is no quality.
  JfifWriteFileFrame frame;
  EXPECT_FALSE(frame.addProperty(FormatCodecIntProperty(kPropertyCompression, StringBuffer(), StringBuffer(), 0, 9, 6)));
}

TEST_F(JfifWrite, PropertiesSurviveAReadBack) {
  JfifDensity density(300, 200, kJfifPerInch);
  JfifComment a("made here", 9), b("second", 6);
  JfifProgressiveOutput progressive(true);
  std::string bytes = writeJpeg(kColourGray, {&density, &a, &b, &progressive});
  EXPECT_TRUE(JfifTest::isProgressive(bytes));
  EXPECT_FALSE(JfifTest::isProgressive(writeJpeg(kColourGray, {&density})));
  std::string path = session.dir().file("back.jpg");
  TessaTest::writeFile(path, bytes);
  FileReadDescriptor d(FileSpecifier::forPath(path));
  EXPECT_EQ(d.dataModel().colourKind(), kColourGray);
  std::unique_ptr<FormatCodecPropertySetIterator> all(d.properties());
  // Four properties went in and three come back: the density, then the comments in the order they
  // were added. The progressive choice is visible only in the structure of the file, which is
  // checked above.
  ASSERT_EQ(all->count(), 3);
  auto* readDensity = dynamic_cast<FormatCodecDensity*>(all->at(0));
  ASSERT_NE(readDensity, nullptr);
  EXPECT_EQ(readDensity->unit(), kJfifPerInch);
  EXPECT_EQ(readDensity->xResolution(), 300);
  EXPECT_EQ(readDensity->yResolution(), 200);
  EXPECT_EQ(commentBytes(*dynamic_cast<FormatCodecStringProperty*>(all->at(1))), "made here");
  EXPECT_EQ(commentBytes(*dynamic_cast<FormatCodecStringProperty*>(all->at(2))), "second");
}

// Pixel 7 starts at source byte 28, so its red is 28 * 5 = 140. A writer that stepped three bytes
// per pixel would take byte 21, which is 105 and outside the tolerance of 24.
TEST_F(JfifWrite, RgbRowsDropTheirAlpha) {
  std::string bytes = writeJpeg(kColourRgb, {}, 8, 8);
  int w, h, n;
  auto pixels = JfifTest::referenceDecode(bytes, 1, w, h, n);
  ASSERT_EQ(n, 3);
  // Row 0 of the source: byte i = 5 i, alpha bytes zero; a quality-75
  // encoding of it stays close.
  for (int x = 0; x < 8; ++x) EXPECT_NEAR(pixels[x * 3], (x * 4) * 5, 24) << x;
}

TEST_F(JfifWrite, FrameSettersCheckTheirValues) {
  JfifWriteFileFrame f;
  using TessaTest::thrownCode;
  // A result of -1 means that nothing was thrown. A new frame accepts 24 bits used but refuses 24
  // bits per pixel, as its RGB rows have a fourth byte for each pixel.
  EXPECT_EQ(thrownCode<FormatCodecException>([&] { f.setBitsUsed(24); }), -1);
  EXPECT_EQ(thrownCode<FormatCodecException>([&] { f.setBitsPerPixel(24); }), kInvalidBitsUsed);
  f.setColourKind(kColourGray);
  // The same value that passed above is now refused, because the limits follow the colour kind set
  // last.
  EXPECT_EQ(thrownCode<FormatCodecException>([&] { f.setBitsUsed(24); }), kInvalidBitsUsed);
  EXPECT_EQ(thrownCode<FormatCodecException>([&] { f.setBitsPerPixel(8); }), -1);
  f.setColourKind(kColourPalette);  // ignored
  EXPECT_EQ(f.colourKind(), kColourGray);
  EXPECT_EQ(thrownCode<FormatCodecException>([&] { f.setPaletteCount(2); }), kInvalidParameter);
  std::unique_ptr<FormatCodecPropertySetIterator> defaults(f.defaultProperties());
  EXPECT_EQ(defaults->count(), 4);
  FormatCodecColorProperty colour(StringBuffer(), StringBuffer(), 0, 0);
  EXPECT_FALSE(f.addProperty(colour));
  // No size has been set on this frame, and it must not report itself ready.
  EXPECT_FALSE(f.isReady());
}

TEST_F(JfifWrite, AFailedWriteLeavesNoFile) {
  std::string path = session.dir().file("failed.jpg");
  struct Case {
    int32_t width, height, failAt;
  };
  // The first case breaks in the middle, when the row source throws after three good rows. The
  // second has a sound source but a width of 70000, more than the 16-bit size field of a JPEG can
  // hold. Both must surface as the same code.
  for (Case c : {Case{8, 8, 3}, Case{70000, 2, -1}}) {
    std::unique_ptr<WriteImageFileInterface> file(codec.createWriter());
    file->setFileSpecifier(FileSpecifier::forPath(path));
    auto f = frame(*file, kColourGray, c.width, c.height);
    Rows rows(c.width, c.height, 1, c.failAt);
    EXPECT_EQ(TessaTest::thrownCode([&] { file->writeFrame(*f, rows); }), kCorruptImage);
    struct stat st;
    // The writer still exists at this point, so the partial file has to be gone when writeFrame
    // throws and not only once the writer is destroyed.
    EXPECT_NE(::stat(path.c_str(), &st), 0) << c.width;
    // A write file writes once.
    EXPECT_EQ(TessaTest::thrownCode([&] { file->writeFrame(*f, rows); }), kInvalidParameter);
  }
}

TEST_F(JfifWrite, StreamsWriteAndReadWithOneLiveIterator) {
  // The stream lives on the stack and is passed by address, so the codec may close it but must not
  // delete it. The inner scope ends the frame and the writer before the closed flag is checked.
  MemoryStream out;
  {
    std::unique_ptr<WriteImageFileInterface> file(codec.openStreamForWrite(&out));
    auto f = frame(*file, kColourRgb, 16, 12);
    Rows rows(16, 12, 4);
    file->writeFrame(*f, rows);
  }
  EXPECT_TRUE(out.closed);
  // A second stream over a copy of the bytes starts reading at position 0.
  MemoryStream in(out.bytes());
  std::unique_ptr<ReadImageFileInterface> file(codec.openStreamForRead(&in));
  std::unique_ptr<ReadImageFileFrameInterface> f(file->openFrame(0));
  RgbModel model(24);
  std::unique_ptr<RowIteratorInterface> first(f->createRowIterator(model));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(f->createRowIterator(model), nullptr);  // the stream is in use
  first->start();
  // One row is 16 pixels of 4 bytes, which makes 64.
  DataBuffer a(64), b(64);
  first->copyRow(a);
  // Destroying the first iterator releases the stream; without this the next createRowIterator
  // would answer null as it did above.
  first.reset();
  std::unique_ptr<RowIteratorInterface> again(f->createRowIterator(model));
  ASSERT_NE(again, nullptr);
  again->start();
  again->copyRow(b);
  // Equal first rows show that the second iterator starts again at the top of the image, not where
  // the first one stopped reading.
  EXPECT_EQ(std::memcmp(a.data(), b.data(), 64), 0);
}

}  // namespace
