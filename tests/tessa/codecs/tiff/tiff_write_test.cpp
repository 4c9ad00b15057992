/*
 * Writes TIFF files through the codec's writer and inspects the results with libtiff, the file
 * system or the codec's own reader. A test gives the writer a file, asks it for a frame, sets
 * size, colour and properties, and passes the frame to writeFrame together with a Rows object that
 * supplies the pixels. The writer is destroyed before the file is judged, since that is when it is
 * completed or, with no frame written, removed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "../../support/test_session.h"
#include "tessa/codec/property.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/codec/write_interfaces.h"
#include "tessa/codecs/tiff/tiff_read_file.h"
#include "tessa/codecs/tiff/tiff_codec.h"
#include "tessa/codecs/tiff/tiff_properties.h"
#include "tessa/codecs/tiff/tiff_write_file.h"
#include "tessa/model/data_type.h"
#include "tessa/rows/data_buffer.h"

using namespace Tessa;

namespace {

// Rows from memory, each of the given bytes.
class Rows : public RowIteratorInterface {
 public:
  // The width is given separately because a row holds bytes, not pixels. At least one row is
  // needed, and all must be as long as the first, whose length rowBytes() reports.
  Rows(int32_t width, std::vector<std::vector<uint8_t>> rows) : width_(width), rows_(std::move(rows)) {}
  int32_t rowBytes() const override { return int32_t(rows_[0].size()); }
  void copyRow(DataBuffer& b) override {
    std::copy(rows_[size_t(i_)].begin(), rows_[size_t(i_)].end(), b.data());
  }
  // Answers true even past the last row, so the reader has to stop by numRows(); copyRow() leaves
  // the position alone.
  bool next() override {
    ++i_;
    return true;
  }
  int32_t numRows() const override { return int32_t(rows_.size()); }
  int32_t numColumns() const override { return width_; }
  void start() override { i_ = 0; }
  void finish() override {}

 private:
  int32_t width_;
  std::vector<std::vector<uint8_t>> rows_;
  int32_t i_ = 0;
};

// access() follows links, so a link whose target is absent counts as not existing.
bool exists(const std::string& p) { return ::access(p.c_str(), F_OK) == 0; }

// Returns the strip as stored, without decoding, so it matches packed pixels where the file is
// uncompressed.
std::vector<uint8_t> firstStripBytes(const std::string& path) {
  TIFF* t = TIFFOpen(path.c_str(), "r");
  std::vector<uint8_t> raw(size_t(TIFFRawStripSize(t, 0)));
  TIFFReadRawStrip(t, 0, raw.data(), tmsize_t(raw.size()));
  TIFFClose(t);
  return raw;
}

TEST(TiffWrite, PalettesPackToTheBitsWritten) {
  TessaTest::TempDir dir;
  TiffFormatCodec codec(0);
  std::unique_ptr<WriteImageFileInterface> w(codec.createWriter());
  ASSERT_TRUE(w->setFileSpecifier(FileSpecifier::forPath(dir.file("p.tif"))));
  std::unique_ptr<WriteImageFileFrameInterface> f(w->createFrame());
  f->setSize(1, 5);
  f->setColourKind(kColourPalette);
  f->setBitsPerPixel(8);
  // Rows arrive with one index per byte and are stored with 4 bits each: 1 and 2 become 0x12, 3
  // and 4 become 0x34, and the lone 5 is padded to 0x50.
  f->setBitsUsed(4);
  f->setPaletteCount(3);
  uint8_t palette[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  f->setPalette(palette);
  Rows rows(5, {{1, 2, 3, 4, 5}});
  w->writeFrame(*f, rows);
  EXPECT_EQ(static_cast<TiffWriteFile*>(w.get())->framesWritten(), 1);
  w.reset();
  EXPECT_EQ(firstStripBytes(dir.file("p.tif")), (std::vector<uint8_t>{0x12, 0x34, 0x50}));
  TIFF* t = TIFFOpen(dir.file("p.tif").c_str(), "r");
  // libtiff owns these arrays, so they are valid until TIFFClose and must not be freed.
  uint16_t *r, *g, *b, bits = 0;
  ASSERT_TRUE(TIFFGetField(t, TIFFTAG_COLORMAP, &r, &g, &b));
  TIFFGetField(t, TIFFTAG_BITSPERSAMPLE, &bits);
  EXPECT_EQ(bits, 4);
  // The second palette colour is 4, 5, 6, and its red byte sits in the high half of the 16-bit map
  // value.
  EXPECT_EQ(r[1] >> 8, 4);
  EXPECT_EQ(r[15], 0);  // the map is full, zero past the palette
  TIFFClose(t);
}

TEST(TiffWrite, RefusalsLeaveNoFile) {
  TessaTest::TempDir dir;
  TiffFormatCodec codec(0);
  const std::string taken = dir.file("taken.tif");
  TessaTest::writeFile(taken, "x");
  std::unique_ptr<WriteImageFileInterface> w(codec.createWriter());
  EXPECT_FALSE(w->setFileSpecifier(FileSpecifier::forPath(taken)));
  // A refused file leaves the writer without a target, so there is no frame to be had. The same
  // writer accepts another file later on.
  EXPECT_EQ(w->createFrame(), nullptr);
  ::symlink(dir.file("target").c_str(), dir.file("link.tif").c_str());
  EXPECT_FALSE(w->setFileSpecifier(FileSpecifier::forPath(dir.file("link.tif"))));
  // The link points at nothing, so following it would have created the target.
  EXPECT_FALSE(exists(dir.file("target")));

  // A frame whose rows do not match its size writes nothing; the file goes.
  ASSERT_TRUE(w->setFileSpecifier(FileSpecifier::forPath(dir.file("a.tif"))));
  std::unique_ptr<WriteImageFileFrameInterface> f(w->createFrame());
  f->setSize(1, 2);
  f->setColourKind(kColourGray);
  f->setBitsPerPixel(8);
  f->setBitsUsed(8);
  // Three columns against a frame of one row and two columns.
  Rows wide(3, {{1, 2, 3}});
  w->writeFrame(*f, wide);
  EXPECT_EQ(static_cast<TiffWriteFile*>(w.get())->framesWritten(), 0);
  f.reset();
  w.reset();
  EXPECT_FALSE(exists(dir.file("a.tif")));
  struct stat st;
  std::unique_ptr<WriteImageFileInterface> w2(codec.createWriter());
  ASSERT_TRUE(w2->setFileSpecifier(FileSpecifier::forPath(dir.file("b.tif"))));
  ASSERT_EQ(::stat(dir.file("b.tif").c_str(), &st), 0);
  // The file exists as soon as it is accepted, before any frame, and its owner alone may read or
  // write it. The mask drops the file type bits.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(TiffWrite, DefaultsAndDataOrganization) {
  TessaTest::TempDir dir;
  TiffFormatCodec codec(2);
  std::unique_ptr<WriteImageFileInterface> w(codec.createWriter());
  ASSERT_TRUE(w->setFileSpecifier(FileSpecifier::forPath(dir.file("d.tif"))));
  std::unique_ptr<WriteImageFileFrameInterface> f(w->createFrame());
  f->setSize(100, 1000);
  f->setColourKind(kColourGray);
  f->setBitsPerPixel(8);
  f->setBitsUsed(8);
  std::unique_ptr<FormatCodecPropertyInterface> p(f->createProperty(kPropertyDataOrganization));
  auto* org = dynamic_cast<TiffDataOrganization*>(p.get());
  ASSERT_TRUE(org);
  EXPECT_EQ(org->rowsPerStrip(), 16);
  EXPECT_EQ(org->tileWidth(), 256);
  // TIFF wants tile sides in multiples of 16, which 100 is not.
  EXPECT_FALSE(org->setTileSize(100, 100));
  EXPECT_TRUE(org->setTileSize(128, 64));
  // A length of 64 was asked for with a width of 128, and the tile comes out square.
  EXPECT_EQ(org->tileLength(), 128);
  TiffDataOrganization sixteen(TiffDataOrganization::kStrips, 16, 0, 0, 1);
  EXPECT_FALSE(sixteen.setOrganization(TiffDataOrganization::kTiles));
  EXPECT_FALSE(sixteen.setRowsPerStrip(0));

  std::unique_ptr<FormatCodecPropertyInterface> c(f->createProperty(kPropertyCompression));
  auto* compression = dynamic_cast<TiffCompression*>(c.get());
  ASSERT_TRUE(compression);
  // -1 means that no compression has been chosen yet.
  EXPECT_EQ(compression->selected(), -1);
  EXPECT_TRUE(compression->selectCode(5));   // LZW with mode 2
  EXPECT_FALSE(compression->selectCode(7));  // never old-style JPEG
  std::unique_ptr<FormatCodecPropertyInterface> curve(f->createProperty(tiffText(14145)));
  // The codec may decline to create this property; if it does create one, the frame must refuse
  // it.
  if (curve) {
    EXPECT_FALSE(f->addProperty(*curve));
  }
}

}  // namespace

namespace {

TEST(TiffWrite, PrivateTagsRoundTripAndKnownTagsKeepTheirLayout) {
  TessaTest::TempDir dir;
  TiffFormatCodec codec(0);
  std::unique_ptr<WriteImageFileInterface> w(codec.createWriter());
  ASSERT_TRUE(w->setFileSpecifier(FileSpecifier::forPath(dir.file("t.tif"))));
  std::unique_ptr<WriteImageFileFrameInterface> f(w->createFrame());
  f->setSize(1, 2);
  f->setColourKind(kColourGray);
  f->setBitsPerPixel(8);
  f->setBitsUsed(8);
  // 70000 does not fit 16 bits, so a value cut to a short would show up when it is read back.
  const uint32_t values[3] = {7, 70000, 9};
  const auto* raw = reinterpret_cast<const uint8_t*>(values);
  // Three values of 4 bytes make the 12 bytes passed. The tag is a temporary that is gone before
  // writeFrame, so the frame has to keep its own copy of the contents.
  EXPECT_TRUE(f->addProperty(TiffPrivateTag(40001, TIFF_LONG, 3, 4, std::vector<uint8_t>(raw, raw + 12))));
  // The GeoTIFF pixel scale is known as doubles; longs do not fit it.
  EXPECT_FALSE(f->addProperty(TiffPrivateTag(33550, TIFF_LONG, 3, 4, std::vector<uint8_t>(raw, raw + 12))));
  Rows rows(2, {{1, 2}});
  w->writeFrame(*f, rows);
  f.reset();
  w.reset();

  std::unique_ptr<ReadImageFileInterface> in(codec.openForRead(FileSpecifier::forPath(dir.file("t.tif"))));
  std::unique_ptr<ReadImageFileFrameInterface> frame(in->openFrame(0));
  StringBuffer name;
  TiffFormatCodec::privateTagPropertyName(40001, name);
  EXPECT_EQ(name.text(), "$TIFF_Private_Tag#40001");
  std::unique_ptr<FormatCodecPropertyInterface> p(frame->property(name));
  auto* tag = dynamic_cast<TiffPrivateTag*>(p.get());
  ASSERT_TRUE(tag);
  EXPECT_EQ(tag->dataType(), TIFF_LONG);
  // Has to hold before the copy below, which takes 12 bytes whatever the tag contains. memcpy also
  // avoids reading the byte vector through a wider pointer type.
  ASSERT_EQ(tag->count(), 3u);
  uint32_t back[3];
  std::memcpy(back, tag->bytes().data(), 12);
  EXPECT_EQ(back[1], 70000u);
  TiffFormatCodec::privateTagPropertyName(256, name);  // a baseline tag is no private tag
  EXPECT_EQ(frame->property(name), nullptr);
}

}  // namespace
