/*
 * Checks the arithmetic for row and image sizes and the behaviour of the data models. The size
 * functions come in two forms: alignedRowBytes answers -1 for a size it refuses, while the OrThrow
 * functions raise an exception with a code. The model tests cover the answers about kind, type and
 * tile class, cloning through the base class, and the limits that palettes put on entry counts and
 * ranges.
 */
#include <gtest/gtest.h>

#include <memory>

#include "support/test_session.h"
#include "tessa/model/data_model.h"

using namespace Tessa;
using namespace TessaTest;

TEST(RowSize, RoundsUpToEightBytesPerDataType) {
  struct Case {
    int64_t width;
    int32_t type;
    int64_t bytes;
  };
  // Bits are first rounded up to bytes and then to a multiple of eight: 65 one-bit pixels need 9
  // bytes and so take 16, while three 16-bit pixels need 6 and take 8. Zero or negative widths and
  // the type value 9 answer -1.
  const Case cases[] = {
      {1, kDataType1Bit, 8},   {64, kDataType1Bit, 8},   {65, kDataType1Bit, 16},
      {3, kDataType8Bit, 8},   {9, kDataType8Bit, 16},   {3, kDataType16Bit, 8},
      {2, kDataType32Bit, 8},  {3, kDataType32Bit, 16},  {3, kDataType64Bit, 24},
      {0, kDataType8Bit, -1},  {-4, kDataType32Bit, -1}, {3, 9, -1},
      // 4w + 7 passes 32 bits: refused, not wrapped.
      {0x40000000, kDataType32Bit, -1}, {int64_t(1) << 40, kDataType1Bit, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(alignedRowBytes(c.width, c.type), c.bytes);
  }
}

TEST(RowSize, SizesOutOfRangeRaiseBeforeAnyAllocation) {
  EXPECT_EQ(thrownCode<ImageConstructionException>([] { rowBytesOrThrow(0, kDataType8Bit); }), kBadImageSize);
  EXPECT_EQ(thrownCode<ImageConstructionException>([] { rowBytesOrThrow(0x7FFFFFFF, kDataType32Bit); }),
            kImageTooLarge);
  EXPECT_EQ(thrownCode<ImageConstructionException>([] { imageBytesOrThrow(10, -1, kDataType8Bit); }),
            kBadImageSize);
  // Here a single row is 0x10000000 x 4 = 2^30 bytes, which fits 32 bits. Multiplied by 2^28 rows
  // it comes to 2^58, so the refusal concerns the whole image, not the row.
  EXPECT_EQ(thrownCode<ImageConstructionException>(
                [] { imageBytesOrThrow(0x10000000, 0x10000000, kDataType32Bit); }),
            kImageTooLarge);
  // Three 8-bit pixels are padded to 8 bytes, times 5 rows.
  EXPECT_EQ(imageBytesOrThrow(3, 5, kDataType8Bit), 40);
}

TEST(DataModel, AnswersKindsTypesAndTileClasses) {
  struct Case {
    std::shared_ptr<DataModel> model;
    int32_t colourKind, modelType, dataType, bitsUsed, tileClass;
  };
  // The tile class rises as pixels get smaller: 0 for 64 bits, 1 for 32, 2 for 8 and 3 for 1. A
  // plain DataModel without a colour kind answers its data type as its model type.
  const Case cases[] = {
      {std::make_shared<RgbModel>(24), kColourRgb, kModelRgb, kDataType32Bit, 24, 1},
      {std::make_shared<RgbGrayModel>(), kColourGray, kModelGray, kDataType8Bit, 8, 2},
      {std::make_shared<BitonalModel>(), kColourBitonal, kModelBitonal, kDataType1Bit, 1, 3},
      {std::make_shared<RgbPalettedModel>(16), kColourPalette, kModelPalette, kDataType8Bit, 8, 2},
      {std::make_shared<DataModel>(kSampleFloat, kDataType64Bit, 64), kColourNone, kDataType64Bit,
       kDataType64Bit, 64, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.model->colourKind(), c.colourKind);
    EXPECT_EQ(c.model->modelType(), c.modelType);
    EXPECT_EQ(c.model->dataType(), c.dataType);
    EXPECT_EQ(c.model->bitsUsed(), c.bitsUsed);
    EXPECT_EQ(c.model->tileSizeClass(), c.tileClass);
    // The clone is made through a base pointer and belongs to the caller. The colour kind is
    // checked besides equals so that a copy cut down to the base class would show.
    std::unique_ptr<DataModel> copy(c.model->clone());
    EXPECT_TRUE(copy->equals(*c.model));
    EXPECT_EQ(copy->colourKind(), c.colourKind);
  }
  BitonalModel bitonal;
  EXPECT_FALSE(bitonal.isTileSizeClassAllowed(2));
  EXPECT_TRUE(bitonal.isTileSizeClassAllowed(4));
  EXPECT_FALSE(RgbModel().isTileSizeClassAllowed(5));
  // Two models of the same colour kind still differ when their used bits differ.
  EXPECT_TRUE(RgbModel(24).notEquals(RgbModel(32)));
}

TEST(PaletteModel, ConstructorsLimitCountsAndBits) {
  // A count of 1 is raised to two entries, and without colours entry 1 is an opaque mid gray.
  RgbPalettedModel one(1, nullptr);
  EXPECT_EQ(one.numEntries(), 2);
  EXPECT_EQ(one.bitsUsed(), 2);
  EXPECT_EQ(one.entry(1), makeRgba(128, 128, 128, 255));

  Rgba red = makeRgba(255, 0, 0);
  RgbPalettedModel single(1, &red);
  EXPECT_EQ(single.entry(0), red);

  std::vector<Rgba> many(300, red);
  EXPECT_EQ(RgbPalettedModel(300, many.data()).numEntries(), 256);
  // With three arguments the first is the bit depth, which caps the count: 4 bits allow 16
  // entries, so the 300 offered are cut to 16. Without a depth the cap is 256.
  RgbPalettedModel fourBit(4, 300, many.data());
  EXPECT_EQ(fourBit.numEntries(), 16);
  EXPECT_EQ(fourBit.bitsUsed(), 4);
  EXPECT_EQ(RgbPalettedModel(0).numEntries(), 2);
  EXPECT_EQ(RgbPalettedModel(400).numEntries(), 256);
  EXPECT_EQ(fourBit.entry(200), makeRgba(0, 0, 0));  // past the entries: black
}

TEST(PaletteModel, EntryAccessIsBoundedByBitsAndCount) {
  std::vector<Rgba> colours(16, makeRgba(1, 2, 3));
  // Ten entries are in use, but 4 bits leave room for 16. The range check goes by that room: first
  // 10 with count 7 ends at 17 and raises, while count 6 ends at 16 and passes. Both the set and
  // the get failure carry code 0, so the message tells them apart.
  RgbPalettedModel p(4, 10, colours.data());
  std::string message;
  EXPECT_EQ(thrownCode<RgbPalettedModelException>([&] { p.setEntries(10, 7, colours.data()); }, &message), 0);
  EXPECT_EQ(message, "Attempt to set invalid palette entries");
  p.setEntries(10, 6, colours.data());
  EXPECT_EQ(thrownCode<RgbPalettedModelException>([&] { p.setEntries(-1, 2, colours.data()); }), 0);

  Rgba out[16];
  EXPECT_EQ(thrownCode<RgbPalettedModelException>([&] { p.getEntries(10, 7, out); }, &message), 0);
  EXPECT_EQ(message, "Attempt to get invalid palette entries");
  // Entries 10 to 15 can be read here because setEntries filled them above, past the original
  // count of ten.
  p.getEntries(0, 16, out);
  EXPECT_EQ(out[15], makeRgba(1, 2, 3));
}

TEST(PaletteModel, EqualityIgnoresAlpha) {
  Rgba a[2] = {makeRgba(1, 2, 3, 255), makeRgba(4, 5, 6, 255)};
  Rgba b[2] = {makeRgba(1, 2, 3, 0), makeRgba(4, 5, 6, 255)};
  Rgba c[2] = {makeRgba(1, 2, 4, 255), makeRgba(4, 5, 6, 255)};
  // The palettes a and b differ in the alpha of entry 0 alone, 255 against 0, and count as equal.
  // In c one blue value is 4 instead of 3, which is enough to make it different.
  EXPECT_TRUE(RgbPalettedModel(2, a).equals(RgbPalettedModel(2, b)));
  EXPECT_FALSE(RgbPalettedModel(2, a).equals(RgbPalettedModel(2, c)));
  EXPECT_FALSE(RgbPalettedModel(2, a).equals(RgbGrayModel()));
}
