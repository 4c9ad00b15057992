// Nearest-neighbour scaling, the resampling kernels and the filtered chain.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../support/memory_rows.h"
#include "../support/test_session.h"
#include "tessa/model/data_model.h"
#include "tessa/scale/resampler.h"
#include "tessa/scale/scale.h"
#include "tessa/scale/scale_with_resampler.h"
#include "tessa/scale/x_resampler.h"
#include "tessa/scale/y_resampler.h"

using namespace Tessa;
using TessaTest::MemoryRows;
using TessaTest::pullRows;

namespace {

// A gray picture of w x h with a smooth pattern.
MemoryRows* grayPicture(int32_t w, int32_t h) {
  std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(h), std::vector<uint8_t>(static_cast<size_t>(w)));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) rows[y][x] = static_cast<uint8_t>((x * 3 + y * 5) & 0xFF);
  return new MemoryRows(RgbGrayModel(), w, std::move(rows));
}

// The providers of a chain, outermost first.
std::vector<RowProviderInterface*> chainOf(RowProviderInterface* p) {
  std::vector<RowProviderInterface*> out;
  while (p) {
    out.push_back(p);
    auto* filter = dynamic_cast<ImageFilter*>(p);
    p = filter && filter->numInputs() > 0 ? filter->input(0) : nullptr;
  }
  return out;
}

bool isScaleOf(RowProviderInterface* p, int32_t w, int32_t h) {
  return dynamic_cast<Scale*>(p) && p->size().width == w && p->size().height == h;
}

TEST(Scale, ChainPlansFollowTheFactor) {
  struct Case {
    int32_t w0, h0, w, h, code;
    bool plainScale;        // the answer is a Tessa::Scale of the input
    int32_t preW, preH;     // a nearest-neighbour pre-scale in the chain (0: none)
    int32_t filteredW;      // the outer Scale's input width (0: no outer Scale)
  };
  const Case cases[] = {
      {100, 100, 95, 95, 3, true, 0, 0, 0},        // both changes below 10 %
      {100, 100, 200, 200, 1, true, 0, 0, 0},      // 0.3 < s < 3: nearest only
      {1000, 1000, 20, 20, 1, false, 250, 250, 0}, // s = 0.02: pre-scale to a quarter
      {10, 10, 200, 200, 1, false, 0, 0, 100},     // s = 20: filter to half, then double
      {6, 6, 12, 40, 5, true, 0, 0, 0},            // narrower than Lanczos3's 7 taps
  };
  for (const Case& c : cases) {
    std::unique_ptr<RowProviderInterface> out(scaleWithResampler(grayPicture(c.w0, c.h0), Size{c.w, c.h}, c.code));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->size(), (Size{c.w, c.h}));
    auto chain = chainOf(out.get());
    if (c.plainScale) {
      EXPECT_EQ(chain.size(), 2u) << c.w;
      EXPECT_TRUE(isScaleOf(chain[0], c.w, c.h));
      continue;
    }
    bool pre = false;
    for (auto* p : chain) pre = pre || isScaleOf(p, c.preW, c.preH);
    EXPECT_EQ(pre, c.preW != 0) << c.w;
    if (c.filteredW) {
      ASSERT_TRUE(dynamic_cast<Scale*>(chain[0]));
      EXPECT_EQ(chain[1]->size().width, c.filteredW);
    } else {
      EXPECT_FALSE(dynamic_cast<Scale*>(chain[0]));
    }
    EXPECT_EQ(pullRows(*out).size(), static_cast<size_t>(c.h));
  }
}

TEST(Scale, BitonalReductionKeepsAThinLine) {
  const int32_t h = 4000, w = 64;
  std::vector<std::vector<uint8_t>> rows(h, std::vector<uint8_t>(8, 0));
  rows[1001] = std::vector<uint8_t>(8, 0xFF);
  Scale scale(new MemoryRows(BitonalModel(), w, rows), Size{w, 100});
  EXPECT_TRUE(scale.mergesRows());
  EXPECT_EQ(scale.mergeLimit(), 20);
  auto out = pullRows(scale);
  int lines = 0;
  for (auto& row : out) lines += row[0] == 0xFF;
  EXPECT_EQ(lines, 1);
}

TEST(Scale, NearestNeighbourColumnsAndRows) {
  // 3 -> 7 columns repeats (counts 2, 3, 2); 4 -> 3 picks 0, 1, 3; one
  // row of two is the lower (centre 0.5 x 2).
  std::vector<std::vector<uint8_t>> rows = {{10, 20, 30, 40}, {50, 60, 70, 80}};
  Scale wide(new MemoryRows(RgbGrayModel(), 3, rows), Size{7, 4});
  auto out = pullRows(wide);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(TessaTest::head(out[0], 7), (std::vector<uint8_t>{10, 10, 20, 20, 20, 30, 30}));
  EXPECT_EQ(TessaTest::head(out[3], 7), (std::vector<uint8_t>{50, 50, 60, 60, 60, 70, 70}));
  Scale narrow(new MemoryRows(RgbGrayModel(), 4, rows), Size{3, 1});
  EXPECT_EQ(TessaTest::head(pullRows(narrow)[0], 3), (std::vector<uint8_t>{50, 60, 80}));
}

TEST(Resampler, KernelsAndContributions) {
  TriangleResampler triangle;
  std::vector<ContributionList> lists;
  triangle.computeContributions(0.5, 4, 2, lists);
  ASSERT_EQ(lists[0].size(), 3u);
  double w0 = 0, w1 = 0;
  for (const Contribution& c : lists[0]) (c.index == 0 ? w0 : w1) += c.weight;
  EXPECT_DOUBLE_EQ(w0, 0.5);
  EXPECT_DOUBLE_EQ(w1, 0.5);
  EXPECT_EQ(Lanczos3Resampler().taps(2.0), 7);
  EXPECT_EQ(TriangleResampler().taps(0.25), 9);
  MitchellResampler mitchell;
  EXPECT_NEAR(mitchell.value(0), 8.0 / 9.0, 1e-12);
  EXPECT_NEAR(mitchell.value(1), 1.0 / 18.0, 1e-12);
  EXPECT_EQ(mitchell.value(2), 0);
  EXPECT_NEAR(Lanczos3Resampler().value(0.5), 0.6079, 1e-4);
  // Every index stays inside a source narrower than the kernel.
  Lanczos3Resampler lanczos;
  for (int32_t n : {1, 2, 3}) {
    lanczos.computeContributions(4.0, n, 4 * n, lists);
    for (auto& list : lists)
      for (const Contribution& c : list) EXPECT_TRUE(c.index >= 0 && c.index < n) << n;
  }
}

TEST(Resampler, NarrowInputsAndUnsupportedModels) {
  // Built directly on an input narrower than the taps: reads stay inside.
  GrayXResampler x(grayPicture(2, 3), 9, kResampleLanczos3);
  EXPECT_EQ(pullRows(x).size(), 3u);
  GrayYResampler y(grayPicture(3, 2), 9, kResampleLanczos3);
  EXPECT_EQ(pullRows(y).size(), 9u);
  // Signed 16-bit samples have no resampler: the input stays the caller's.
  int destroyed = 0;
  std::vector<std::vector<uint8_t>> rows(4, std::vector<uint8_t>(8));
  auto* signedRows = new MemoryRows(DataModel(kSampleSigned, kDataType16Bit, 16), 4, rows, &destroyed);
  EXPECT_EQ(scaleWithResampler(signedRows, Size{40, 40}, 1), nullptr);
  EXPECT_EQ(destroyed, 0);
  delete signedRows;
}

TEST(Resampler, TransparentPixelsAndNoData) {
  // RGBA 32: a transparent neighbour lends the opaque colour; the alpha
  // is all or nothing.
  std::vector<std::vector<uint8_t>> rows(4, TessaTest::rgbaBytes({makeRgba(200, 0, 0, 255), makeRgba(0, 0, 0, 0),
                                                                 makeRgba(0, 0, 0, 0), makeRgba(0, 0, 0, 0)}));
  RgbXResampler rgb(new MemoryRows(RgbModel(32), 4, rows), 2, kResampleTriangle);
  auto out = pullRows(rgb);
  // Output 0: 0.5 of the opaque pixel and twice 0.25 of a transparent
  // one, which lends its colour and takes 10 x 0.25 from the alpha.
  EXPECT_EQ(out[0][0], 200);
  EXPECT_EQ(out[0][3], 255);
  EXPECT_EQ(loadRgba(&out[0][4]), makeRgba(0, 0, 0, 0));  // all transparent: the first one

  // Float samples: no-data contributors give their weight away or win.
  auto floats = [](std::initializer_list<float> v) {
    std::vector<uint8_t> bytes(v.size() * 4);
    std::memcpy(bytes.data(), v.begin(), bytes.size());
    return bytes;
  };
  std::vector<std::vector<uint8_t>> frows = {floats({5, 7, 0, 0, 0, 0})};
  Float32XResampler f(new MemoryRows(DataModel(kSampleFloat, kDataType32Bit, 32), 6, frows), 3,
                      kResampleTriangle, 0.0f);
  auto fo = pullRows(f);
  float v[3];
  std::memcpy(v, fo[0].data(), 12);
  EXPECT_GE(v[0], 5.0f);
  EXPECT_LE(v[0], 7.0f);
  EXPECT_EQ(v[2], 0.0f);
}

}  // namespace
