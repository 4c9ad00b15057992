// Reading JPEG files: frame answers, pixels, properties and damaged input.

#include <gtest/gtest.h>

#include <memory>

#include "../../support/test_session.h"
#include "jfif_test_support.h"
#include "jpeg_builder.h"
#include "tessa/codec/property_values.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/codecs/jfif/jfif_codec.h"
#include "tessa/codecs/jfif/jfif_properties.h"
#include "tessa/descriptor/file_read_descriptor.h"
#include "tessa/model/data_model.h"

using namespace Tessa;
using JfifTest::JpegSpec;
using JfifTest::Kind;
using JfifTest::makeJpeg;
using JfifTest::readRows;

namespace {

// Builds JPEGs from a JpegSpec, stores them in the session's directory and checks frames, pixels,
// properties and failures. Tests go through a FileReadDescriptor, which finds the registered codec
// from the path, or call the codec directly to reach files, frames and row iterators. An iterator
// is started first, then moved with next and read with copyRow, and finished last. Pixel checks
// compare against a separate reference decode of the same bytes, while damaged or oversized input
// must end in rows or in a coded exception. Limits are given to a codec when it is made, so those
// tests use codecs of their own.
class JfifRead : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(session->registerFormatCodec(&codec)); }
  std::string write(const std::string& name, const std::string& bytes) {
    std::string path = session.dir().file(name);
    TessaTest::writeFile(path, bytes);
    return path;
  }
  FileSpecifier specifier(const std::string& path) { return FileSpecifier::forPath(path); }

  TessaTest::TestSession session;
  JfifFormatCodec codec;
};

TEST_F(JfifRead, ColourAndGrayFramesMatchLibjpegPixels) {
  for (Kind kind : {Kind::kRgb, Kind::kGray}) {
    JpegSpec s;
    s.kind = kind;
    s.width = 13;
    s.height = 5;  // one block of four rows, then one row
    std::string jpeg = makeJpeg(s);
    FileReadDescriptor d(specifier(write("a.jpg", jpeg)));
    bool rgb = kind == Kind::kRgb;
    EXPECT_EQ(d.dataModel().colourKind(), rgb ? kColourRgb : kColourGray);
    EXPECT_EQ(d.dataModel().bitsUsed(), rgb ? 24 : 8);
    std::unique_ptr<RowProviderInterface> rows(d.createRowProvider());
    // RGB rows take four bytes per pixel although the model says 24 bits, so a row has 52 bytes; a
    // gray row has 13.
    auto got = readRows(*rows, rgb ? 4 * 13 : 13);
    int w, h, n;
    // The reference has no fourth byte. Pixel 2 of row 1 starts at byte 8 of its row in our
    // output, but at (1 * 13 + 2) * 3 = 45 in the reference.
    auto want = JfifTest::referenceDecode(jpeg, 1, w, h, n);
    ASSERT_EQ(got.size(), 5u);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        for (int c = 0; c < n; ++c)
          ASSERT_EQ(got[y][x * (rgb ? 4 : 1) + c], want[(y * w + x) * n + c]) << x << "," << y;
        // The fourth byte isn't in the reference, so it is checked on its own and must be 255.
        if (rgb) {
          ASSERT_EQ(got[y][x * 4 + 3], 255);
        }
      }
    }
  }
}

// Moves past the last row and copies anyway: the answer must be zeros, neither old buffer contents
// nor a repeat of the last row.
TEST_F(JfifRead, RowsPastTheHeightAreZeros) {
  JpegSpec s;
  s.width = 3;
  s.height = 2;
  s.sample = [](int, int, int) { return uint8_t(200); };
  std::unique_ptr<ReadImageFileInterface> file(codec.openForRead(specifier(write("z.jpg", makeJpeg(s)))));
  std::unique_ptr<ReadImageFileFrameInterface> frame(file->openFrame(0));
  RgbModel model(24);
  std::unique_ptr<RowIteratorInterface> it(frame->createRowIterator(model));
  DataBuffer row(16);
  it->start();
  // The iterator starts at row 0, so two steps put it on row 2 of an image whose rows are 0 and 1.
  for (int i = 0; i < 2; ++i) it->next();
  // The 7s show that copyRow really writes the zeros, and the samples of 200 rule out a repeated
  // row. Three pixels of four bytes make the 12 bytes checked.
  std::fill(row.data(), row.data() + 16, uint8_t(7));
  it->copyRow(row);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(row.data()[i], 0);
  it->finish();
  EXPECT_EQ(file->openFrame(1), nullptr);
}

TEST_F(JfifRead, AdobeAndPlainCmykGiveInkColours) {
  struct Case {
    bool adobe;
    uint8_t stored;  // every sample
    uint8_t rgb;
  };
  // With an Adobe marker samples are stored inverted: 255 is no ink.
  for (Case c : {Case{true, 0, 0}, Case{true, 255, 255}, Case{false, 255, 0}, Case{false, 0, 255}}) {
    JpegSpec s;
    s.kind = Kind::kCmyk;
    s.adobeMarker = c.adobe;
    s.jfifMarker = false;
    s.sample = [&](int, int, int) { return c.stored; };
    FileReadDescriptor d(specifier(write("k.jpg", makeJpeg(s))));
    EXPECT_EQ(d.dataModel().colourKind(), kColourRgb);
    std::unique_ptr<RowProviderInterface> rows(d.createRowProvider());
    auto got = readRows(*rows, 32);
    // Looks at the third pixel of the fourth row and allows a difference of 1 for rounding.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[3][4 * 2 + i], c.rgb, 1) << c.adobe << int(c.stored);
    EXPECT_EQ(got[3][4 * 2 + 3], 255);
  }
}

// A density is absent without a JFIF marker, with a zero value, and for unit 0 with 1 x 1. Unit 0
// with 2 x 3 is kept, as it still states a pixel shape.
TEST_F(JfifRead, DensityAndComments) {
  struct Case {
    bool jfif;
    int unit, x, y;
    bool present;
    int32_t wantUnit;
  };
  for (Case c : {Case{true, 0, 1, 1, false, 0}, Case{false, 0, 1, 1, false, 0},
                 Case{true, 1, 300, 150, true, kJfifPerInch}, Case{true, 2, 40, 40, true, kJfifPerCentimetre},
                 Case{true, 0, 2, 3, true, kJfifNoUnit}, Case{true, 1, 0, 72, false, 0}}) {
    JpegSpec s;
    s.jfifMarker = c.jfif;
    s.densityUnit = c.unit;
    s.xDensity = c.x;
    s.yDensity = c.y;
    // The second comment holds a NUL, so its length of 7 is given. The texts must come back whole,
    // as bytes, and in file order.
    s.comments = {"first", std::string("sec\0ond", 7)};
    FileReadDescriptor d(specifier(write("d.jpg", makeJpeg(s))));
    std::unique_ptr<FormatCodecPropertyInterface> density(d.property(kPropertyDensity));
    ASSERT_EQ(density != nullptr, c.present) << c.unit << " " << c.x;
    if (density) {
      auto* value = dynamic_cast<FormatCodecDensity*>(density.get());
      ASSERT_NE(value, nullptr);
      EXPECT_EQ(value->unit(), c.wantUnit);
      EXPECT_EQ(value->xResolution(), c.x);
      EXPECT_EQ(value->yResolution(), c.y);
    }
    std::unique_ptr<FormatCodecPropertySetIterator> all(d.properties());
    std::vector<std::string> comments;
    // The set mixes densities and comments, so the cast picks out the string properties.
    for (int32_t i = 0; i < all->count(); ++i)
      if (auto* text = dynamic_cast<FormatCodecStringProperty*>(all->at(i)))
        comments.push_back(commentBytes(*text));
    EXPECT_EQ(comments, s.comments);
  }
}

TEST_F(JfifRead, IdentifiesBySignature) {
  struct Case {
    std::string bytes;
    IdentifyResult want;
  };
  // The second row differs in its third byte. The third row matches as far as it goes but is one
  // byte short.
  for (const Case& c : {Case{std::string("\xFF\xD8\xFF\xE0", 4), kReadable},
                        Case{std::string("\xFF\xD8\xFE\x00", 4), kNotRecognized},
                        Case{std::string("\xFF\xD8\xFF", 3), kNotRecognized}})
    EXPECT_EQ(codec.identify(specifier(write("i.jpg", c.bytes)), nullptr), c.want);
  // A missing file is an answer, not an exception.
  EXPECT_EQ(codec.identify(specifier(session.dir().file("missing.jpg")), nullptr), kNotRecognized);
}

// The descriptor can still be made and gives the size, but the colour kind is none. The failure
// comes only when rows are asked for.
TEST_F(JfifRead, TwoComponentFrameKeepsItsAnswersButGivesNoRows) {
  JpegSpec s;
  s.kind = Kind::kTwoComponents;
  s.jfifMarker = false;
  FileReadDescriptor d(specifier(write("two.jpg", makeJpeg(s))));
  EXPECT_EQ(d.size().width, 8);
  EXPECT_EQ(d.dataModel().colourKind(), kColourNone);
  // The delete frees the provider should the call succeed against expectation.
  EXPECT_EQ(TessaTest::thrownCode<FileDescriptorException>([&] { delete d.createRowProvider(); }),
            kDescriptorNoFrame);
}

// Damaged files end in a clean failure or in rows; nothing is printed.
TEST_F(JfifRead, DamagedFilesFailCleanly) {
  JpegSpec s;
  s.width = 40;
  s.height = 24;
  s.progressive = true;
  const std::string good = makeJpeg(s);
  std::vector<std::string> damaged;
  // The cuts fall inside the headers, a third of the way in, and just before the two-byte end
  // marker.
  for (size_t cut : {size_t(3), size_t(20), good.size() / 3, good.size() - 2}) damaged.push_back(good.substr(0, cut));
  // Starts at 2 to keep the two opening bytes, so the damage lies behind the start of the image.
  // XOR with a value other than zero changes the byte each time.
  for (size_t at = 2; at < good.size(); at += 7) {
    std::string flipped = good;
    flipped[at] = static_cast<char>(flipped[at] ^ 0x5A);
    damaged.push_back(flipped);
  }
  // libjpeg prints its messages to stderr by default, so captured text would mean that its own
  // handler was reached.
  testing::internal::CaptureStderr();
  for (const std::string& bytes : damaged) {
    try {
      FileReadDescriptor d(specifier(write("bad.jpg", bytes)));
      std::unique_ptr<RowProviderInterface> rows(d.createRowProvider());
      readRows(*rows, rows->bytesPerRow());
    } catch (TESSAException* e) {
      std::unique_ptr<TESSAException> owned(e);
      auto* coded = dynamic_cast<TESSACodedException*>(e);
      ASSERT_NE(coded, nullptr);
    }
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Each codec has one tight limit while the other stays at its default, so both are tested apart.
// For the memory limit, the brightness coefficients alone need 256 x 256 x 2 = 131072 bytes, twice
// the 65536 allowed.
TEST_F(JfifRead, LimitsRefuseTooManyScansAndTooMuchMemory) {
  JpegSpec s;
  s.width = 256;
  s.height = 256;
  s.progressive = true;  // ten scans for colour
  std::string path = write("p.jpg", makeJpeg(s));
  JfifDecodeLimits fewScans;
  fewScans.maxScans = 4;
  JfifDecodeLimits littleMemory;
  littleMemory.maxMemoryBytes = 64 * 1024;
  for (const JfifDecodeLimits& limits : {fewScans, littleMemory}) {
    JfifFormatCodec limited(limits);
    std::unique_ptr<ReadImageFileInterface> file(limited.openForRead(specifier(path)));
    std::unique_ptr<ReadImageFileFrameInterface> frame(file->openFrame(0));
    RgbModel model(24);
    std::unique_ptr<RowIteratorInterface> it(frame->createRowIterator(model));
    // Opening the file, the frame and the iterator must succeed; the limits strike in start(),
    // where decoding begins.
    EXPECT_EQ(TessaTest::thrownCode<FormatCodecException>([&] { it->start(); }), kCorruptImage);
  }
  // The same file starts with default limits, which shows that the refusals above came from the
  // limits and not from the image.
  JfifFormatCodec defaults;
  std::unique_ptr<ReadImageFileInterface> file(defaults.openForRead(specifier(path)));
  std::unique_ptr<ReadImageFileFrameInterface> frame(file->openFrame(0));
  RgbModel model(24);
  std::unique_ptr<RowIteratorInterface> it(frame->createRowIterator(model));
  it->start();
  it->finish();
}

// A header claiming 65500 x 65500 over a few bytes of data: a sequential
// file gives rows (the missing data reads as an end of image) and can be
// dropped half way; a progressive one needs a coefficient buffer past the
// memory bound and fails cleanly.
TEST_F(JfifRead, HugeHeadersStayWithinBounds) {
  for (bool progressive : {false, true}) {
    JpegSpec s;
    s.width = 16;
    s.height = 16;
    s.progressive = progressive;
    std::string bytes = makeJpeg(s);
    // The frame header marker is FF C2 for progressive files and FF C0 for baseline ones.
    size_t sof = bytes.find(progressive ? "\xFF\xC2" : "\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // After the marker come two bytes of length and one of precision, so height is at offset 5 and
    // width at 7. Both are big-endian: 65500 is stored as FF DC.
    for (size_t at : {sof + 5, sof + 7}) {
      bytes[at] = static_cast<char>(65500 >> 8);
      bytes[at + 1] = static_cast<char>(65500 & 0xFF);
    }
    FileReadDescriptor d(specifier(write("huge.jpg", bytes)));
    EXPECT_EQ(d.size(), (Size{65500, 65500}));
    testing::internal::CaptureStderr();
    // The provider is made, read and destroyed inside the lambda, so anything printed while
    // dropping it is captured too. A code of -1 stands for no exception.
    int32_t code = TessaTest::thrownCode([&] {
      std::unique_ptr<RowProviderInterface> rows(d.createRowProvider());
      DataBuffer row(rows->bytesPerRow());
      // 40 rows go well past the 16 that the file was built with, into the part without data.
      for (int i = 0; i < 40; ++i) rows->getNextRow(row);
    });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(code, progressive ? kCorruptImage : -1);
  }
}

TEST_F(JfifRead, IteratorsOfOneFrameAreIndependent) {
  JpegSpec s;
  s.width = 16;
  s.height = 40;
  FileReadDescriptor d(specifier(write("two.jpg", makeJpeg(s))));
  std::unique_ptr<RowProviderInterface> first(d.createRowProvider());
  DataBuffer row(first->bytesPerRow());
  // The first provider is moved on by ten rows before the second exists. The second must still
  // begin at row 0, so row i of the rest equals row i + 10 of the full read.
  for (int i = 0; i < 10; ++i) first->getNextRow(row);
  std::unique_ptr<RowProviderInterface> second(d.createRowProvider());
  auto a = readRows(*first, 64);
  auto b = readRows(*second, 64);
  ASSERT_EQ(b.size(), 40u);
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i + 10]) << i;
  // Rows passed over with next() alone are still decoded in order.
  std::unique_ptr<ReadImageFileInterface> file(codec.openForRead(specifier(session.dir().file("two.jpg"))));
  std::unique_ptr<ReadImageFileFrameInterface> frame(file->openFrame(0));
  RgbModel model(24);
  std::unique_ptr<RowIteratorInterface> it(frame->createRowIterator(model));
  it->start();
  // Thirteen steps from row 0 lead to row 13, which must match although none of the rows before it
  // was copied.
  for (int i = 0; i < 13; ++i) it->next();
  DataBuffer thirteen(64);
  it->copyRow(thirteen);
  EXPECT_EQ(std::vector<uint8_t>(thirteen.data(), thirteen.data() + 64), b[13]);
  // A provider dropped half way finishes quietly.
  std::unique_ptr<RowProviderInterface> third(d.createRowProvider());
  third->getNextRow(row);
}

}  // namespace
