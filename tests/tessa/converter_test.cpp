/*
 * Feeds small hand-written rows of one colour model through converter filters and compares the
 * delivered bytes with worked-out ones. MemoryRows supplies the input, a converter or
 * PromoteDataModel pulls from it, and pullRows drains the result. Rows can carry padding after the
 * last pixel, so most comparisons cut them with head first. Further checks cover which side of a
 * model pair offers the converter, the bits-used figure a converter reports, and the mapping of
 * single colour values.
 */
#include <gtest/gtest.h>

#include <memory>

#include "support/memory_rows.h"
#include "support/test_session.h"
#include "tessa/convert/converters.h"
#include "tessa/rows/promote_data_model.h"

using namespace Tessa;
using namespace TessaTest;

namespace {

using Bytes = std::vector<uint8_t>;

// One row through a converter made by `make`; answers its first n bytes.
template <class Make>
Bytes convertRow(const DataModel& model, int32_t width, Bytes row, size_t n, Make make) {
  // Nothing here deletes the MemoryRows, so the converter has to take it over, while c owns the
  // converter. The row must hold enough bytes for width pixels of the model. The count n is in
  // bytes, not pixels: an RGB result needs four per pixel.
  std::unique_ptr<RowProviderInterface> c(make(new MemoryRows(model, width, {row})));
  auto rows = pullRows(*c);
  return head(rows.at(0), n);
}

constexpr Rgba kBlack = makeRgba(0, 0, 0), kWhite = makeRgba(255, 255, 255);

}  // namespace

TEST(GrayFormula, MatchesTheWeightedSumToTheLastUnit) {
  struct Case {
    uint8_t r, g, b, gray;
  };
  // The primaries fit weights of 0.299, 0.587 and 0.114 rounded to nearest: 0.587 x 255 = 149.7
  // must give 150, where truncation would give 149. The three levels add up to 255, so white stays
  // white.
  const Case cases[] = {{255, 0, 0, 76}, {0, 255, 0, 150}, {0, 0, 255, 29},
                        {255, 255, 255, 255}, {0, 0, 0, 0}, {128, 128, 128, 128}};
  for (const Case& c : cases) EXPECT_EQ(grayOf(c.r, c.g, c.b), c.gray);
  Bytes out = convertRow(RgbModel(), 3, rgbaBytes({makeRgba(255, 0, 0), makeRgba(0, 255, 0), makeRgba(0, 0, 255)}),
                         3, [](RowProviderInterface* in) { return new RgbToGray(in); });
  EXPECT_EQ(out, (Bytes{76, 150, 29}));
}

TEST(BitonalConverters, OneIsBlackAndGrayBelow128IsOne) {
  // 13 pixels: eight from the first byte, five from the top bits of the next.
  BitonalModel bitonal;
  Bytes gray = convertRow(bitonal, 13, {0b10110000, 0b01011000}, 13,
                          [](RowProviderInterface* in) { return new ConvertToGray(in); });
  EXPECT_EQ(gray, (Bytes{0, 255, 0, 0, 255, 255, 255, 255, 255, 0, 255, 0, 0}));

  // The second output byte holds pixels 8 to 12: 200, 0, 255, 0, 0 become 0, 1, 0, 1, 1 from the
  // top bit down, and the three bits past the width are 0.
  Bytes bits = convertRow(RgbGrayModel(), 13, {0, 255, 127, 128, 10, 200, 200, 200, 200, 0, 255, 0, 0}, 2,
                          [](RowProviderInterface* in) { return new GrayToBitonal(in); });
  EXPECT_EQ(bits, (Bytes{0b10101000, 0b01011000}));  // 127 -> 1 (dark), 128 -> 0

  // Nine pixels put the last one in the top bit of the second byte, so a converter that did not
  // step on after eight bits would miss the white pixel. The result is 9 x 4 = 36 bytes.
  Bytes rgb = convertRow(bitonal, 9, {0xFF, 0x00}, 36,
                         [](RowProviderInterface* in) { return new ConvertBitonalTo(in, kColourRgb); });
  EXPECT_EQ(rgb, rgbaBytes({kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kWhite}));
}

TEST(PromoteDataModel, TurnsEveryColourModelInto32BitRgb) {
  Rgba entries[2] = {makeRgba(10, 20, 30), makeRgba(40, 50, 60, 7)};
  RgbPalettedModel palette(2, entries);
  RgbGrayModel gray;
  struct Case {
    const char* name;
    const DataModel& model;
    Bytes row;
    Bytes expected;
    int32_t converterBitsUsed;
  };
  // The model member is a reference. Brace-initialising this array keeps temporaries such as
  // BitonalModel() alive as long as the array; copying the cases into a vector would leave those
  // references dangling.
  const Case cases[] = {
      {"bitonal", BitonalModel(), {0b01000000}, rgbaBytes({kWhite, kBlack}), 32},
      {"gray", gray, {0, 200}, rgbaBytes({kBlack, makeRgba(200, 200, 200)}), 24},
      {"palette, index past the entries reads black", palette, {1, 9},
       rgbaBytes({makeRgba(40, 50, 60, 7), kBlack}), 32},
      {"rgb passes unchanged", RgbModel(24), rgbaBytes({makeRgba(1, 2, 3, 4), makeRgba(5, 6, 7, 8)}),
       rgbaBytes({makeRgba(1, 2, 3, 4), makeRgba(5, 6, 7, 8)}), 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TessaFilters::PromoteDataModel> promote(
        new TessaFilters::PromoteDataModel(new MemoryRows(c.model, 2, {c.row}), RgbModel(32)));
    EXPECT_TRUE(promote->isValid());
    EXPECT_EQ(promote->dataModel().bitsUsed(), 32);  // the target model in every case
    // This looks at the provider connected behind the filter, whose model may use fewer bits than
    // the target: a gray source answers 24 here although the promoted result reports 32.
    EXPECT_EQ(promote->input(0)->dataModel().bitsUsed(), c.converterBitsUsed);
    EXPECT_EQ(head(pullRows(*promote).at(0), 8), c.expected);
  }
}

TEST(GrayToRgb, BitsUsedFollowTheAlphaTable) {
  RgbGrayModel opaque, holey;
  // One gray level that is not opaque is enough to make the converter report 32 bits, because its
  // alpha then has to travel in the fourth byte.
  holey.setAlpha(7, 0);
  ConvertGrayTo a(new MemoryRows(opaque, 1, {{7}}), kColourRgb);
  ConvertGrayTo b(new MemoryRows(holey, 1, {{7}}), kColourRgb);
  EXPECT_EQ(a.dataModel().bitsUsed(), 24);
  EXPECT_EQ(b.dataModel().bitsUsed(), 32);
  EXPECT_EQ(head(pullRows(b).at(0), 4), rgbaBytes({makeRgba(7, 7, 7, 0)}));
}

TEST(Converters, RouteEveryPairThroughTheRightFilter) {
  Rgba entries[2] = {makeRgba(255, 0, 0), makeRgba(0, 0, 255)};
  RgbPalettedModel palette(2, entries);
  RgbGrayModel gray;
  BitonalModel bitonal;
  RgbModel rgb;
  struct Case {
    const DataModel& from;
    const DataModel& to;
    bool converts;
  };
  const Case cases[] = {
      {rgb, gray, true},      {rgb, palette, false}, {rgb, bitonal, false}, {gray, palette, true},
      {gray, bitonal, true},  {bitonal, palette, true}, {palette, gray, true}, {palette, bitonal, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from.colourKind()) + " -> " + std::to_string(c.to.colourKind()));
    const ColorModelInterface* source = colorModelOf(c.from);
    const ColorModelInterface* target = colorModelOf(c.to);
    // Either model may supply the converter, so a pair counts as convertible if one of the two
    // agrees. The creation below asks in the same order, source first.
    EXPECT_EQ(source->canConvertTo(c.to) || target->canConvertFrom(c.from), c.converts);
    if (!c.converts) continue;
    // Made after the skip above, so a refused pair leaves no input behind to delete. Eight zero
    // bytes cover two pixels in the widest model used here, RGB with 2 x 4 bytes.
    RowProviderInterface* input = new MemoryRows(c.from, 2, {Bytes(8, 0)});
    std::unique_ptr<RowProviderInterface> made(source->canConvertTo(c.to)
                                                   ? source->createConverterTo(c.to, input)
                                                   : target->createConverterFrom(c.from, input));
    EXPECT_EQ(made->dataModel().colourKind(), c.to.colourKind());
  }
  // A palette -> gray row takes each entry's gray level.
  Bytes out = convertRow(palette, 2, {1, 0}, 2,
                         [](RowProviderInterface* in) { return new ConvertPaletteTo(in, kColourGray); });
  // Index 1 is blue, gray 29, and index 0 is red, gray 76.
  EXPECT_EQ(out, (Bytes{29, 76}));
}

TEST(Converters, MapColourValuesOfTheirSourceModel) {
  ConvertBitonalTo toRgb(new MemoryRows(BitonalModel(), 1, {{0}}), kColourRgb);
  ColorValue one{1, 0, kModelBitonal};
  ColorValue mapped = toRgb.mapColor(one);
  EXPECT_EQ(mapped.modelType, kModelRgb);
  EXPECT_EQ(mapped.value, kBlack);
  ColorValue other{5, 0, kModelGray};
  EXPECT_EQ(toRgb.mapColor(other).value, 5u);  // not its source model: unchanged

  RgbToGray toGray(new MemoryRows(RgbModel(), 1, {rgbaBytes({kBlack})}));
  ColorValue red{makeRgba(255, 0, 0), 0, kModelRgb};
  EXPECT_EQ(toGray.mapColor(red).value, 76u);
  EXPECT_EQ(toGray.mapColor(red).modelType, kModelGray);
}
