/*
 * Pins down the value rules of the session's small types: text buffers, file specifiers and
 * version records. A StringBuffer is bytes with a length and an encoding, and a FileSpecifier adds
 * a kind to such a name.
 */
#include <gtest/gtest.h>

#include "tessa/session/string_buffer.h"
#include "tessa/session/version_record.h"

using namespace Tessa;

TEST(StringBuffer, HoldsTextWithItsTerminatingZero) {
  AsciiStringBuffer abc("abc");
  EXPECT_EQ(abc.length(), 4);
  EXPECT_EQ(abc.encoding(), StringBuffer::kAscii);
  EXPECT_EQ(abc.text(), "abc");
  EXPECT_FALSE(abc.isEmpty());
}

TEST(StringBuffer, IsEmptyWhenAllBytesAreZeroOrNegativeLength) {
  const char zeros[3] = {0, 0, 0};
  EXPECT_TRUE(StringBuffer(3, zeros, 0).isEmpty());
  // A negative length is taken as 0, so the bytes passed with it are ignored.
  EXPECT_TRUE(StringBuffer(-5, "xyz", 0).isEmpty());
  EXPECT_EQ(StringBuffer(-5, "xyz", 0).length(), 0);
  EXPECT_TRUE(StringBuffer().isEmpty());
}

TEST(StringBuffer, StrictInequalityAndTextEquality) {
  AsciiStringBuffer a("Gamma");
  StringBuffer multibyte(6, "Gamma", StringBuffer::kMultiByte);
  // Eight bytes: five letters, two written zeros and the literal's own. textEquals ignores what
  // follows the first zero, while differs compares lengths.
  StringBuffer longer(8, "Gamma\0\0", StringBuffer::kAscii);
  const char16_t wide[] = u"Gamma";
  // Six 16-bit units with the terminator, so 12 bytes.
  StringBuffer w1(12, wide, StringBuffer::kWide), w2(12, wide, StringBuffer::kWide);

  EXPECT_TRUE(differs(a, multibyte));  // encodings differ
  EXPECT_TRUE(differs(a, longer));     // lengths differ
  EXPECT_TRUE(differs(StringBuffer(), StringBuffer()));  // no data
  EXPECT_FALSE(differs(a, AsciiStringBuffer("Gamma")));

  EXPECT_TRUE(textEquals(a, multibyte));
  EXPECT_TRUE(textEquals(a, longer));
  EXPECT_TRUE(textEquals(w1, w2));
  EXPECT_FALSE(textEquals(a, w1));
  // Identical bytes are still unequal under an encoding other than the known ones.
  EXPECT_FALSE(textEquals(StringBuffer(6, "Gamma", 7), StringBuffer(6, "Gamma", 7)));
}

TEST(StringBuffer, TextEqualityStopsAtTheBufferEnd) {
  // No terminating zero: the comparison must not read past the bytes.
  StringBuffer a(3, "abc", 0), b(3, "abc", 0), c(3, "abd", 0);
  EXPECT_TRUE(textEquals(a, b));
  EXPECT_FALSE(textEquals(a, c));
}

TEST(FileSpecifier, DefaultIsEmptyAndOfKindOne) {
  FileSpecifier none;
  EXPECT_EQ(none.kind(), 1);
  EXPECT_EQ(none.name().length(), 0);
  EXPECT_FALSE(none.isUsableLocalPath());

  FileSpecifier a = FileSpecifier::forPath("/tmp/a.png");
  FileSpecifier b(a.name(), 1);
  EXPECT_TRUE(a.equals(FileSpecifier::forPath("/tmp/a.png")));
  // Same name, but kind 1 against the 0 from forPath; the kind takes part in equality.
  EXPECT_TRUE(a.notEquals(b));
  b.set(a.name(), 0);
  EXPECT_TRUE(a.equals(b));
}

TEST(VersionRecord, ReadsNumbersUpToEachComma) {
  int32_t n[5];
  // The leading zero does not make the number octal: 0589 reads as 589.
  parseVersionRecord(",3,0,1,1,0589,TessaSession,ST", n);
  EXPECT_EQ(std::vector<int32_t>(n, n + 5), (std::vector<int32_t>{3, 0, 1, 1, 589}));
  int32_t major, minor, build;
  // The codec's own version starts at the third number, after the 3 and 0.
  codecVersionFromRecord(",3,0,1,0,0589,BmpFormatCodec,ST", major, minor, build);
  EXPECT_EQ(major, 1);
  EXPECT_EQ(minor, 0);
  EXPECT_EQ(build, 589);
}
