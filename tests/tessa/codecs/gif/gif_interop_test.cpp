// GIF files of independent encoders decode to the indices and palette
// giflib's own dump shows.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "../../support/test_session.h"
#include "gif_builder.h"
#include "gif_samples.h"

namespace {

// A file that does not open gives an empty string, so a lost samples.txt shows up as a count of 0
// in the final check.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(GifInterop, DecodesFilesOfOtherEncoders) {
  // The script needs Pillow to draw pictures and gifbuild to dump the expected pixels of each
  // sample.
  if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0 || std::system("which gifbuild >/dev/null") != 0)
    GTEST_SKIP() << "no Pillow or gifbuild";
  TessaTest::TempDir dir;
  TessaTest::writeFile(dir.file("make.py"), GifTest::kSampleScript);
  ASSERT_EQ(std::system(("/usr/bin/python3 " + dir.file("make.py") + " " + dir.path()).c_str()), 0);
  std::istringstream names(slurp(dir.file("samples.txt")));
  int checked = 0;
  for (std::string name; names >> name; ++checked) {
    std::istringstream expect(slurp(dir.file(name + ".expect")));
    int32_t width = 0, height = 0, entries = 0;
    expect >> width >> height >> entries;
    // Takes just the newline that ends the header. Skipping whitespace here could swallow palette
    // bytes, such as a 10 or a 32.
    expect.get();
    const std::string rest(std::istreambuf_iterator<char>(expect), {});
    const GifTest::Decoded d = GifTest::decode(dir.file(name + ".gif"));
    ASSERT_EQ(d.frames, 1) << name;
    EXPECT_EQ(d.width, width) << name;
    EXPECT_EQ(d.height, height) << name;
    // With 4 entries, the first 12 bytes are the palette and all later ones are indices.
    EXPECT_EQ(std::string(d.palette.begin(), d.palette.end()), rest.substr(0, 3 * size_t(entries))) << name;
    EXPECT_EQ(std::string(d.indices.begin(), d.indices.end()), rest.substr(3 * size_t(entries))) << name;
  }
  // The two Pillow samples do not depend on optional tools, so fewer than two means the list was
  // not read properly.
  EXPECT_GE(checked, 2);
}
