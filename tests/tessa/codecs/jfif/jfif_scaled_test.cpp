// Scaled and reduced row providers of JPEG files through the descriptor.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "../../support/test_session.h"
#include "jfif_test_support.h"
#include "jpeg_builder.h"
#include "tessa/codecs/jfif/jfif_codec.h"
#include "tessa/descriptor/file_read_descriptor.h"
#include "tessa/descriptor/scaled_provider.h"
#include "tessa/model/data_model.h"

using namespace Tessa;

namespace {

// Decodes one 100 x 50 JPEG at smaller sizes through the descriptor. SetUp registers the codec and
// stores the file, and keeps its bytes so that a reference decode can run on the same data. One
// test checks the limits of the scale factor, the other which reduction the decoder picks.
class JfifScaled : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session->registerFormatCodec(&codec));
    JfifTest::JpegSpec s;
    s.width = 100;
    s.height = 50;
    jpeg = JfifTest::makeJpeg(s);
    path = session.dir().file("s.jpg");
    TessaTest::writeFile(path, jpeg);
  }
  TessaTest::TestSession session;
  JfifFormatCodec codec;
  std::string jpeg, path;
};

TEST_F(JfifScaled, TargetsAreCheckedBeforeUse) {
  FileReadDescriptor d(FileSpecifier::forPath(path));
  // 100 x 50 times 0.001 is less than one pixel each way, so both sides are raised to 1.
  std::unique_ptr<RowProviderInterface> tiny(d.createScaledRowProvider(0.001, 0));
  EXPECT_EQ(tiny->size(), (Size{1, 1}));
  // Even the finite 1e5 is refused, as it would ask for 10000000 x 5000000 pixels.
  for (double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e12, 1e5})
    EXPECT_EQ(TessaTest::thrownCode<FileDescriptorException>([&] { delete d.createScaledRowProvider(bad, 1); }), 9)
        << bad;
}

TEST_F(JfifScaled, ReducedDecodingCoversTheTarget) {
  FileReadDescriptor d(FileSpecifier::forPath(path));
  struct Case {
    Size minimum;
    Size got;
    int denominator;
  };
  // An eighth gives 13 x 7, rounded up from 12.5 x 6.25. One more column needs a quarter, and 60
  // columns need full size because a half has only 50.
  for (Case c : {Case{{13, 7}, {13, 7}, 8}, Case{{14, 7}, {25, 13}, 4}, Case{{60, 10}, {100, 50}, 1}}) {
    std::unique_ptr<RowProviderInterface> rows(d.createReducedRowProvider(c.minimum));
    ASSERT_EQ(rows->size(), c.got);
    int w, h, n;
    auto want = JfifTest::referenceDecode(jpeg, c.denominator, w, h, n);
    auto got = JfifTest::readRows(*rows, 4 * w);
    ASSERT_EQ(static_cast<int>(got.size()), h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int k = 0; k < 3; ++k) ASSERT_EQ(got[y][4 * x + k], want[(y * w + x) * 3 + k]);
  }
  // With the flag, a scaled provider decodes reduced and scales the rest.
  std::unique_ptr<RowProviderInterface> scaled(d.createScaledRowProvider(0.2, 1 | kReducedDecodeFlag));
  EXPECT_EQ(scaled->size(), (Size{20, 10}));
  EXPECT_EQ(JfifTest::readRows(*scaled, 80).size(), 10u);
}

}  // namespace
