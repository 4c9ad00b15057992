/*
 * Checks how the orientation is read from an Exif block, using blocks built in memory in both byte
 * orders. Values 0 to 9 are compared with a table of expected codes, then damaged or unsuitable
 * blocks must give 0.
 */
#include "tessa/codecs/jfif/jfif_exif.h"

#include <gtest/gtest.h>

#include <vector>

namespace Tessa {
namespace {

// An APP1 block with one directory entry: tag, type, count 1, value.
std::vector<uint8_t> Block(bool little, uint16_t tag, uint16_t type, uint16_t value, uint32_t directory = 8) {
  auto put16 = [&](std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(little ? v : v >> 8));
    b.push_back(uint8_t(little ? v >> 8 : v));
  };
  auto put32 = [&](std::vector<uint8_t>& b, uint32_t v) {
    put16(b, uint16_t(little ? v : v >> 16));
    put16(b, uint16_t(little ? v >> 16 : v));
  };
  // The directory offset counts from the byte order mark at byte 6, so the default 8 points to
  // byte 14, where the entry count is written.
  std::vector<uint8_t> b = {'E', 'x', 'i', 'f', 0, 0, uint8_t(little ? 'I' : 'M'), uint8_t(little ? 'I' : 'M')};
  put16(b, 42);
  put32(b, directory);
  put16(b, 1);
  put16(b, tag);
  put16(b, type);
  put32(b, 1);
  // A short fills the first two bytes of the four-byte value field in either byte order; zeros pad
  // the rest.
  put16(b, value);
  put16(b, 0);
  put32(b, 0);
  return b;
}

TEST(JfifExifOrientation, ReadsTheTagInEitherByteOrderAndRefusesAnythingElse) {
  // TIFF's 1 to 8 map as the TIFF codec maps them.
  const int32_t codes[9] = {0, 0, 1, 3, 2, 4, 5, 7, 6};
  for (bool little : {true, false})
    for (uint16_t v = 0; v <= 9; ++v) {
      const std::vector<uint8_t> b = Block(little, 0x0112, 3, v);
      EXPECT_EQ(jfifExifOrientation(b.data(), b.size()), v <= 8 ? codes[v] : 0) << little << " " << v;
    }
  // Value 6 normally gives code 5, so a 0 from the cases below shows a refusal and not a valid
  // reading. The cut at 22 bytes falls inside the entry's count field.
  const std::vector<uint8_t> six = Block(true, 0x0112, 3, 6);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } refused[] = {
      {"another tag", Block(true, 0x0110, 3, 6)},
      {"not a short", Block(true, 0x0112, 4, 6)},
      {"directory past the end", Block(true, 0x0112, 3, 6, 0xFFFFFFF0u)},
      {"cut inside the entry", std::vector<uint8_t>(six.begin(), six.begin() + 22)},
      {"no signature", std::vector<uint8_t>(six.begin() + 1, six.end())},
      {"empty", {}},
  };
  for (const Case& c : refused)
    EXPECT_EQ(jfifExifOrientation(c.bytes.data(), c.bytes.size()), 0) << c.what;
  EXPECT_EQ(jfifExifOrientation(nullptr, 100), 0);
}

}  // namespace
}  // namespace Tessa
