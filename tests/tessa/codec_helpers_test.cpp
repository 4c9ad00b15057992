/*
 * Checks small helpers for format codecs: reading a file at an offset, probing whether a file can
 * be created, memory streams, property sets and row regions. The tests do not depend on each
 * other, and those that touch the disk work in a TempDir of their own. They go to the edges: the
 * last byte, a mode set twice, the eleventh property, positions outside the image.
 */
#include <gtest/gtest.h>

#include "support/test_session.h"
#include "tessa/codec/file_probe.h"
#include "tessa/codec/file_reader.h"
#include "tessa/codec/memory_stream.h"
#include "tessa/codec/property_values.h"
#include "tessa/codec/read_interfaces.h"

using namespace Tessa;
using namespace TessaTest;

TEST(ImageFileReader, NeverReadsPastTheEnd) {
  TempDir dir;
  writeFile(dir.file("f"), "0123456789");
  ImageFileReader reader(FileSpecifier::forPath(dir.file("f")));
  ASSERT_TRUE(reader.isOpen());
  EXPECT_EQ(reader.size(), 10);
  char b[11] = {};
  // Bytes 6 to 9 end exactly at the size of 10; from 7 the same count would need byte 10, so that
  // read is refused whole.
  EXPECT_TRUE(reader.readAt(6, b, 4));
  EXPECT_EQ(std::string(b, 4), "6789");
  EXPECT_FALSE(reader.readAt(7, b, 4));
  EXPECT_FALSE(reader.readAt(-1, b, 1));
  EXPECT_FALSE(reader.readAt(INT64_MAX, b, 2));  // offset + count overflows

  EXPECT_FALSE(ImageFileReader(FileSpecifier(FileSpecifier::forPath(dir.file("f")).name(), 1)).isOpen());
  EXPECT_FALSE(ImageFileReader(FileSpecifier::forPath(dir.path())).isOpen());  // a directory
  EXPECT_FALSE(ImageFileReader(FileSpecifier::forPath("")).isOpen());
}

TEST(FileProbe, CreatesOnlyNewFilesAndLeavesNothingBehind) {
  TempDir dir;
  writeFile(dir.file("there"), "x");
  EXPECT_TRUE(probeNewFile(FileSpecifier::forPath(dir.file("new.png"))));
  EXPECT_FALSE(ImageFileReader(FileSpecifier::forPath(dir.file("new.png"))).isOpen());
  EXPECT_FALSE(probeNewFile(FileSpecifier::forPath(dir.file("there"))));
  EXPECT_FALSE(probeNewFile(FileSpecifier()));
}

TEST(MemoryDataStream, ReadsAndWritesInTheModeSetOnce) {
  MemoryDataStream in(std::vector<uint8_t>{1, 2, 3});
  int32_t n = 0;
  uint8_t b[4];
  // The count comes back in n: -1 for a refused read, 0 at the end of the data, otherwise the
  // bytes delivered, such as 3 when 4 are asked for below.
  in.read(1, b, n);
  EXPECT_EQ(n, -1);  // no mode yet
  ASSERT_TRUE(in.setMode(DataStreamInterface::kReading));
  EXPECT_FALSE(in.setMode(DataStreamInterface::kWriting));
  in.read(4, b, n);
  EXPECT_EQ(n, 3);
  in.read(4, b, n);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(in.rewind());
  EXPECT_FALSE(in.write(1, b));

  MemoryDataStream out;
  ASSERT_TRUE(out.setMode(DataStreamInterface::kWriting));
  // b still holds 1 and 2 from the reads above, which is what the output is compared with.
  EXPECT_TRUE(out.write(2, b));
  EXPECT_FALSE(out.rewind());
  EXPECT_EQ(out.bytes(), (std::vector<uint8_t>{1, 2}));
  out.close();
  EXPECT_FALSE(out.write(1, b));
}

TEST(PropertySet, GrowsByTenKeepsOrderAndCopiesDeeply) {
  FormatCodecPropertySetIterator set;
  for (int i = 0; i < 11; ++i)
    set.add(FormatCodecIntProperty(kPropertyNamed, AsciiStringBuffer(std::to_string(i).c_str()),
                                   StringBuffer(), 0, 100, i));
  // Ten slots are full after ten adds, so the eleventh brings a second block of ten.
  EXPECT_EQ(set.capacity(), 20);
  EXPECT_EQ(set.count(), 11);
  EXPECT_EQ(set.findByType(kPropertyDensity), nullptr);
  set.add(FormatCodecDensity(AsciiStringBuffer("Density"), StringBuffer(), 72, 96, FormatCodecDensity::kPerInch));
  EXPECT_EQ(dynamic_cast<FormatCodecDensity*>(set.findByType(kPropertyDensity))->yResolution(), 96);

  FormatCodecPropertySetIterator copy(set);
  int expected = 0;
  // Stops before the twelfth entry, the density, so the cast meets integer properties only.
  for (copy.reset(); !copy.atEnd() && expected < 11; copy.next(), ++expected)
    EXPECT_EQ(dynamic_cast<FormatCodecIntProperty*>(copy.current())->value(), expected);
  // Different addresses show that the copy holds its own objects, so replacing entry 0 of the
  // original below leaves the copy alone.
  EXPECT_NE(copy.at(0), set.at(0));
  EXPECT_NE(copy.findByName(AsciiStringBuffer("7")), nullptr);
  EXPECT_TRUE(set.set(0, FormatCodecBooleanProperty(kPropertyNamed, AsciiStringBuffer("b"), StringBuffer(), true)));
  EXPECT_EQ(set.at(0)->valueKind(), kValueBoolean);
  EXPECT_FALSE(set.set(13, *set.at(0)));

  FormatCodecExclusivePropertySetInterface levels(kPropertyCompression, AsciiStringBuffer("Compression"),
                                                  StringBuffer());
  levels.addMember(FormatCodecIntProperty(kPropertyNamed, AsciiStringBuffer("6"), StringBuffer(), 0, 9, 6));
  EXPECT_FALSE(levels.select(1));
  EXPECT_TRUE(levels.select(0));
  std::unique_ptr<FormatCodecPropertyInterface> clone(levels.clone());
  EXPECT_EQ(dynamic_cast<FormatCodecExclusivePropertySetInterface&>(*clone).selected(), 0);
  EXPECT_EQ(clone->valueKind(), kValueComposite);
}

TEST(RowRegion, ClampsPositionsToTheImage) {
  RowRegion region(10, 10);
  region.setFirst(-5, 3);
  EXPECT_EQ(region.firstRow(), 0);
  EXPECT_EQ(region.firstColumn(), 3);
  region.setLast(20, 20);
  EXPECT_EQ(region.lastRow(), 9);
  EXPECT_EQ(region.lastColumn(), 9);
  region.setFirst(2, 3);
  region.setLast(4, 7);
  // Both ends count: rows 2 to 4 are 3, columns 3 to 7 are 5.
  EXPECT_EQ(region.numRows(), 3);
  EXPECT_EQ(region.numColumns(), 5);
  region.reset();
  EXPECT_EQ(region.numRows(), 10);
}
