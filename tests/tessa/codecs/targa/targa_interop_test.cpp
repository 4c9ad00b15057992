// Targa files of independent encoders decode to their pictures, and files
// this codec writes read the same elsewhere.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "../../support/test_session.h"
#include "targa_builder.h"
#include "targa_samples.h"
#include "tessa/codec/write_interfaces.h"
#include "tessa/codecs/targa/targa_codec.h"
#include "tessa/model/data_model.h"
#include "tessa/rows/data_buffer.h"

using Bytes = std::vector<uint8_t>;

namespace {

constexpr const char* kPython = "/usr/bin/python3";

// The shell's status is 0 only if Python starts and the import works, so a missing interpreter
// also counts as no Pillow.
bool havePillow() { return std::system((std::string(kPython) + " -c 'import PIL' 2>/dev/null").c_str()) == 0; }

// The directory arrives as the script's first argument. The shell splits args at spaces, so one
// string can carry several names. False means that Python did not start or the script failed.
bool runScript(const std::string& script, const std::string& dir, const std::string& args) {
  const std::string path = dir + "/script.py";
  TessaTest::writeFile(path, script);
  return std::system((std::string(kPython) + " " + path + " " + dir + " " + args).c_str()) == 0;
}

// Binary mode keeps pixel bytes unchanged. A missing file reads as an empty string, which then
// fails the comparison.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(TargaInterop, DecodesFilesOfOtherEncoders) {
  if (!havePillow()) GTEST_SKIP() << "no Pillow";
  TessaTest::TempDir dir;
  ASSERT_TRUE(runScript(TargaTest::kSampleScript, dir.path(), ""));
  std::istringstream names(slurp(dir.file("samples.txt")));
  int checked = 0;
  for (std::string name; names >> name; ++checked) {
    std::istringstream expected(slurp(dir.file(name + ".rgba")));
    int32_t width = 0, height = 0;
    expected >> width >> height;
    // Reading the height stops before the newline, so one get() removes it. The buffer iterator
    // after it skips no whitespace, so pixel bytes such as 0x20 or 0x0A survive.
    expected.get();
    const std::string pixels(std::istreambuf_iterator<char>(expected), {});
    const TargaTest::Decoded d = TargaTest::decode(dir.file(name + ".tga"));
    ASSERT_EQ(d.frames, 1) << name;
    EXPECT_EQ(d.width, width) << name;
    EXPECT_EQ(d.height, height) << name;
    const Bytes got = TargaTest::rgba(d);
    EXPECT_EQ(std::string(got.begin(), got.end()), pixels) << name << " orientation " << d.orientation;
  }
  // Four modes, raw or run-length, in two row orders make 16. The bound also keeps an empty list
  // from passing.
  EXPECT_GE(checked, 16);  // Pillow's samples at least
}

TEST(TargaInterop, WrittenFilesReadTheSameInPillowAndImageMagick) {
  if (!havePillow() || std::system("test -x /usr/bin/convert-im6.q16") != 0) GTEST_SKIP() << "no readers";
  TessaTest::TempDir dir;
  const int32_t w = 5, h = 3;
  Bytes rgb(4 * w * h), index(w * h);
  // Wraps at 256, giving varied bytes: i = 0 gives 11, i = 1 gives 48, i = 7 gives 270 - 256 = 14.
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 37 + 11);
  // Values stay within the four palette entries; the gray case uses the same bytes as dark levels
  // 0 to 3.
  for (size_t i = 0; i < index.size(); ++i) index[i] = uint8_t(i % 4);
  const uint8_t palette[] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 10, 20, 30};

  struct Case {
    const char* name;
    int32_t kind;
    int32_t pixelBytes;
    // Held by reference, so rgb and index must outlive the cases.
    const Bytes& pixels;
  } cases[] = {{"rgb", Tessa::kColourRgb, 4, rgb}, {"gray", Tessa::kColourGray, 1, index},
               {"palette", Tessa::kColourPalette, 1, index}};
  std::string names;
  for (const Case& c : cases) {
    // Codec, file and frame live for one round, so each file is closed before the script reads it.
    TargaFormatCodec codec;
    std::unique_ptr<Tessa::WriteImageFileInterface> file(codec.createWriter());
    ASSERT_TRUE(file->setFileSpecifier(Tessa::FileSpecifier::forPath(dir.file(std::string(c.name) + ".tga"))));
    std::unique_ptr<Tessa::WriteImageFileFrameInterface> frame(file->createFrame());
    frame->setSize(h, w);
    frame->setColourKind(c.kind);
    frame->setPaletteCount(4);
    if (c.kind == Tessa::kColourPalette) frame->setPalette(palette);
    TargaTest::MemoryRows rows(h, w, c.pixelBytes, c.pixels);
    file->writeFrame(*frame, rows);
    names += std::string(" ") + c.name;
  }
  ASSERT_TRUE(runScript(TargaTest::kReadBackScript, dir.path(), names));
  for (const Case& c : cases) {
    const Bytes ours = TargaTest::rgba(TargaTest::decode(dir.file(std::string(c.name) + ".tga")));
    // For gray and palette our own decoding is the reference the other readers must match; for RGB
    // it is rebuilt from the source samples, with each fourth byte set to 255.
    Bytes expected = ours;
    if (c.kind == Tessa::kColourRgb)  // alpha is not written
      for (size_t i = 0; i < expected.size(); ++i) expected[i] = i % 4 == 3 ? 255 : c.pixels[i];
    EXPECT_EQ(ours, expected) << c.name;
    for (const char* reader : {".pil.rgba", ".im.rgba"}) {
      const std::string theirs = slurp(dir.file(std::string(c.name) + reader));
      EXPECT_EQ(theirs, std::string(expected.begin(), expected.end())) << c.name << reader;
    }
  }
}
