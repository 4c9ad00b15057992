// The Windows form of the codec texts: the strings of TessaFormatsRes.dll
// beside the binary.
#ifdef _WIN32

#include <gtest/gtest.h>

#include "tessa/codec/codec_texts.h"

namespace Tessa {
namespace {

TEST(CodecTexts, AreTheStringsOfTheResourceDllBesideTheBinary) {
  const std::string path = defaultCodecTextsPath();
  ASSERT_GE(path.size(), 20u);
  EXPECT_EQ(path.substr(path.size() - 20), "\\TessaFormatsRes.dll");
  StringBuffer out;
  EXPECT_TRUE(loadCodecText(11100, out));
  EXPECT_EQ(out.text(), "Portable Network Graphics");
  EXPECT_FALSE(loadCodecText(99999, out));
  EXPECT_EQ(out.text(), "");
  EXPECT_FALSE(loadCodecText(-1, out));
}

}  // namespace
}  // namespace Tessa

#endif
