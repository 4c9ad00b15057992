/*
 * Tests the protocol of the filter base class and two filters built on it. A filter collects its
 * inputs with addInput, is then fixed to an output size by one call of init, and after that
 * answers queries and delivers rows. It owns the inputs it has accepted and deletes them with
 * itself. PromoteDataModel and ReorientFilter do this setup in their constructors, so their tests
 * start pulling rows at once.
 */
#include <gtest/gtest.h>

#include <memory>

#include "support/memory_rows.h"
#include "support/test_session.h"
#include "tessa/rows/image_filter.h"
#include "tessa/rows/promote_data_model.h"
#include "tessa/rows/reorient_filter.h"

using namespace Tessa;
using namespace TessaTest;

namespace {

// Exposes the filter base's protocol.
class PlainFilter : public ImageFilter {
 public:
  using ImageFilter::addInput;
  using ImageFilter::init;
  // Rows pass through untouched, whatever size init was given. Without an input, input(0) raises.
  int32_t getNextRow(DataBuffer& buffer) override { return input(0)->getNextRow(buffer); }
  int32_t rowsRemaining() const override { return input(0)->rowsRemaining(); }
};

// A provider with row spans that records whether it was asked about them.
class SpanRows : public MemoryRows {
 public:
  SpanRows() : MemoryRows(RgbGrayModel(), 4, {{1, 2, 3, 4}}) {}
  bool hasRowSpans() const override {
    asked = true;
    return true;
  }
  int32_t numRowSpans() const override {
    asked = true;
    return 2;
  }
  // Mutable because the queries that set it are const.
  mutable bool asked = false;
};

// The rows are all zero, as the tests using them look at structure and not at pixels. The optional
// counter lets a test see how many providers were deleted.
MemoryRows* grayRows(int32_t width, int32_t height, int* destroyed = nullptr) {
  return new MemoryRows(RgbGrayModel(), width,
                        std::vector<std::vector<uint8_t>>(static_cast<size_t>(height),
                                                          std::vector<uint8_t>(static_cast<size_t>(width))),
                        destroyed);
}

}  // namespace

TEST(ImageFilter, RaisesForQueriesBeforeInitAndForBadInits) {
  struct Case {
    const char* name;
    int inputs;
    bool initTwice;
    int32_t code;
    const char* message;
  };
  const Case cases[] = {
      {"no inputs", 0, false, 1, "No valid inputs"},
      {"two inputs", 2, false, 3, "Too many connected inputs"},
      {"second init", 1, true, 4, "Init has already been called"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlainFilter f;
    // A second input is accepted at this point; it is init that refuses the number with code 3.
    for (int i = 0; i < c.inputs; ++i) ASSERT_TRUE(f.addInput(grayRows(2, 2)));
    if (c.initTwice) f.init(Size{2, 2});
    std::string message;
    EXPECT_EQ(thrownCode<ImageFilterException>([&] { f.init(Size{2, 2}); }, &message), c.code);
    EXPECT_EQ(message, c.message);
  }
  PlainFilter fresh;
  std::string message;
  // Size, model and row length are unknown until init, and asking for them raises code 0. Asking
  // for an input that was not added raises code 1 instead.
  EXPECT_EQ(thrownCode<ImageFilterException>([&] { fresh.size(); }, &message), 0);
  EXPECT_EQ(message, "Init has not been called");
  EXPECT_EQ(thrownCode<ImageFilterException>([&] { fresh.dataModel(); }), 0);
  EXPECT_EQ(thrownCode<ImageFilterException>([&] { fresh.bytesPerRow(); }), 0);
  EXPECT_EQ(thrownCode<ImageFilterException>([&] { fresh.input(0); }), 1);
  EXPECT_FALSE(fresh.isValid());
  EXPECT_FALSE(fresh.addInput(nullptr));
}

TEST(ImageFilter, SixthInputMovesToTheHeapAndAllAreDeleted) {
  int destroyed = 0;
  {
    PlainFilter f;
    // Inputs are counted and reachable without init. The inner block ends the filter's life before
    // the counter is read.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(f.addInput(grayRows(1, 1, &destroyed)));
    EXPECT_EQ(f.numInputs(), 6);
    EXPECT_NE(f.input(5), nullptr);
  }
  EXPECT_EQ(destroyed, 6);
}

TEST(ImageFilter, RowSpansComeFromASingleInputOfTheSameSize) {
  PlainFilter resized;
  auto* spans = new SpanRows();
  resized.addInput(spans);
  // The output is 8 wide and the input 4, so the input's spans would not describe the output. The
  // filter then answers by itself with one span from 0 over its full width of 8, without asking
  // the input.
  resized.init(Size{8, 1});
  EXPECT_FALSE(resized.hasRowSpans());
  EXPECT_EQ(resized.numRowSpans(), 1);
  EXPECT_FALSE(spans->asked);
  int32_t first = -1, count = -1;
  EXPECT_TRUE(resized.nextRowSpan(first, count));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(count, 8);

  PlainFilter same;
  auto* spans2 = new SpanRows();
  same.addInput(spans2);
  // Size 4 x 1 equals the input's, so its two spans are passed on.
  same.init(Size{4, 1});
  EXPECT_TRUE(same.hasRowSpans());
  EXPECT_EQ(same.numRowSpans(), 2);
}

TEST(ImageFilter, ConnectsThroughAConverterOrRefuses) {
  PlainFilter rgb;
  auto* input = new MemoryRows(RgbModel(32), 1, {{1, 2, 3, 4}});
  ASSERT_TRUE(rgb.addInput(input, RgbModel(32)));
  EXPECT_EQ(rgb.input(0), input);  // same model: connected directly

  PlainFilter toPalette;
  auto* refused = new MemoryRows(RgbModel(32), 1, {{1, 2, 3, 4}});
  // No converter leads from RGB to a palette, so addInput answers false and leaves the provider
  // with the caller, who must delete it. After a true result the caller must not.
  EXPECT_FALSE(toPalette.addInput(refused, RgbPalettedModel(2)));
  EXPECT_EQ(toPalette.numInputs(), 0);
  delete refused;  // not taken

  PlainFilter toGray;
  ASSERT_TRUE(toGray.addInput(new MemoryRows(RgbModel(32), 1, {{255, 0, 0, 255}}), RgbGrayModel()));
  toGray.init(Size{1, 1});
  // Pure red comes out as gray 76, which shows that a converter was put between the provider and
  // the filter.
  EXPECT_EQ(pullRows(toGray).at(0).at(0), 76);
}

TEST(PromoteDataModel, ConnectsAnUnpromotablePairUnconverted) {
  // A valid filter is no proof of conversion: dataModel answers gray, yet the rows still hold the
  // RGB bytes of the source. Callers that depend on the target model have to make sure the pair
  // can be promoted.
  TessaFilters::PromoteDataModel down(new MemoryRows(RgbModel(32), 1, {{9, 8, 7, 6}}), RgbGrayModel());
  EXPECT_TRUE(down.isValid());
  EXPECT_EQ(down.dataModel().colourKind(), kColourGray);
  EXPECT_EQ(head(pullRows(down).at(0), 4), (std::vector<uint8_t>{9, 8, 7, 6}));

  TessaFilters::PromoteDataModel nothing(nullptr, RgbModel(32));
  EXPECT_FALSE(nothing.isValid());
  DataBuffer buffer(8);
  // Without an input the filter still accepts the call and delivers no row.
  EXPECT_EQ(nothing.getNextRow(buffer), 0);
}

TEST(ReorientFilter, PlacesStoredRowsUprightForEveryCode) {
  TestSession session;
  // Stored 3 x 2 image, pixel values name their stored position.
  const std::vector<std::vector<uint8_t>> stored = {{11, 12, 13}, {21, 22, 23}};
  struct Case {
    int32_t code;
    Size size;
    std::vector<std::vector<uint8_t>> upright;
  };
  // The code acts as three bits: 4 exchanges the axes first, then 1 mirrors left to right and 2
  // turns the rows upside down. Code 5 first gives 11 21 / 12 22 / 13 23 and, mirrored, 21 11 / 22
  // 12 / 23 13.
  const Case cases[] = {
      {0, {3, 2}, {{11, 12, 13}, {21, 22, 23}}},
      {1, {3, 2}, {{13, 12, 11}, {23, 22, 21}}},
      {2, {3, 2}, {{21, 22, 23}, {11, 12, 13}}},
      {3, {3, 2}, {{23, 22, 21}, {13, 12, 11}}},
      {4, {2, 3}, {{11, 21}, {12, 22}, {13, 23}}},
      {5, {2, 3}, {{21, 11}, {22, 12}, {23, 13}}},
      {6, {2, 3}, {{13, 23}, {12, 22}, {11, 21}}},
      {7, {2, 3}, {{23, 13}, {22, 12}, {21, 11}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ReorientFilter f(new MemoryRows(RgbGrayModel(), 3, stored), c.code);
    EXPECT_TRUE(f.isValid());
    EXPECT_EQ(f.size(), c.size);
    // Before the first pull the count is already that of the upright image, 3 for codes 4 to 7,
    // not the 2 stored rows.
    EXPECT_EQ(f.rowsRemaining(), c.size.height);
    auto rows = pullRows(f);
    ASSERT_EQ(rows.size(), c.upright.size());
    for (size_t r = 0; r < rows.size(); ++r)
      EXPECT_EQ(head(rows[r], static_cast<size_t>(c.size.width)), c.upright[r]);
  }
}

TEST(ReorientFilter, TurnsBitonalRows) {
  TestSession session;
  // 10 x 1 bitonal row, turned to a 1 x 10 column (code 4).
  ReorientFilter f(new MemoryRows(BitonalModel(), 10, {{0b10100000, 0b01000000}}), 4);
  auto rows = pullRows(f);
  ASSERT_EQ(rows.size(), 10u);
  std::vector<int> column;
  // Each output row is one pixel wide, held in the top bit. Stored bits 0, 2 and 9 are set, the
  // last from the second byte, so rows 0, 2 and 9 must read 1.
  for (const auto& r : rows) column.push_back(r[0] >> 7);
  EXPECT_EQ(column, (std::vector<int>{1, 0, 1, 0, 0, 0, 0, 0, 0, 1}));
}
