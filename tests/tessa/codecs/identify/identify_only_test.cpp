// The five codecs that identify their formats but decode nothing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../../support/test_session.h"
#include "tessa/codec/codec_texts.h"
#include "tessa/codec/data_stream.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/codecs/cals/cals_codec.h"
#include "tessa/codecs/flic/flic_codec.h"
#include "tessa/codecs/ig4/ig4_codec.h"
#include "tessa/codecs/pict/pict_codec.h"
#include "tessa/codecs/rlc/rlc_codec.h"
#include "tessa/model/data_model.h"

using Tessa::FileSpecifier;

namespace {

// The braces build the string from two characters, so zero bytes are kept and the length is two
// for any value. Bits above the low 16 are lost, which is why le32 splits its value first.
std::string le16(unsigned v) { return {char(v & 0xFF), char(v >> 8)}; }
std::string le32(unsigned v) { return le16(v & 0xFFFF) + le16(v >> 16); }
std::string be16(unsigned v) { return {char(v >> 8), char(v & 0xFF)}; }

// The declared size and the real file length are separate arguments, so a case can make them
// disagree. The size fills bytes 0 to 3, the magic bytes 4 and 5, and zeros the rest.
std::string flicHeader(unsigned declaredSize, unsigned magic, size_t fileSize) {
  std::string s = le32(declaredSize) + le16(magic);
  s.resize(fileSize, '\0');
  return s;
}

// A raster-edit trailer of `type` after `body` bytes.
std::string rasterEdit(unsigned type, size_t body, bool goodMark = true) {
  // The explicit length 16 is needed because the literal starts with zero bytes, where a plain C
  // string would end. The mark fills bytes 8 to 15, so overwriting byte 9 spoils it without moving
  // anything else.
  std::string trailer("\0\0\0\0\0\0\0\0\x1A\x1A\x55\x64\x73\x82\x43\x4A", 16);
  if (!goodMark) trailer[9] = 'X';
  trailer.resize(26, '\0');
  // The type sits at offset 26 of a trailer that is padded to 344 bytes. The trailer comes last in
  // the file, so its position depends on `body`: with a body of 10 the type is at byte 36.
  trailer += le16(type);
  trailer.resize(344, '\0');
  return std::string(body, '\x55') + trailer;
}

// After 512 zero bytes come a two-byte zero and the frame as top, left, bottom, right, so
// `afterFrame` starts at byte 522. The masks keep the low 16 bits of negative coordinates: -3
// becomes 0xFFFD and is written FF FD.
std::string pict(int top, int left, int bottom, int right, const std::string& afterFrame) {
  std::string s(512, '\0');
  s += be16(0) + be16(top & 0xFFFF) + be16(left & 0xFFFF) + be16(bottom & 0xFFFF) + be16(right & 0xFFFF);
  return s + afterFrame + std::string(64, '\0');
}

// Records are 128 bytes, padded with spaces and without line ends. Two given records and four of
// notes make 768 bytes, so `rtype` lands in the seventh record; a null `rtype` ends the file at
// 768.
std::string cals(const char* first, const char* second, const char* rtype) {
  auto record = [](const char* text) {
    std::string r(text);
    r.resize(128, ' ');
    return r;
  };
  std::string s = record(first) + record(second);
  while (s.size() < 768) s += record("notes: NONE");
  if (rtype) s += record(rtype);
  return s;
}

// The codec is borrowed from the test's locals, so the codecs must be declared before the table
// and outlive it.
struct Case {
  const char* name;
  Tessa::ImageFormatCodec* codec;
  std::string bytes;
  Tessa::IdentifyResult expected;
};

}  // namespace

TEST(IdentifyOnlyCodecs, IdentifyBuiltFiles) {
  TessaTest::TempDir dir;
  FlicFormatCodec flic;
  PictFormatCodec pict_;
  CalsFormatCodec cals_;
  RlcFormatCodec rlc;
  Ig4FormatCodec ig4;
  // 4527 is 0x11AF, so its big-endian bytes 11 AF at offset 4 read as the FLI magic 0xAF11 in
  // little-endian order. The four bytes before them give a declared size of 0xE0FFD8FF, which a
  // 6006-byte file can't match, so the magic alone must not be enough.
  const std::string jpegWith4527 = std::string("\xFF\xD8\xFF\xE0", 4) + be16(4527) + std::string(6000, 'j');
  // Many cases sit on either side of one limit, such as a FLIC size of 127 against 128. The
  // big-endian PICT frame has top 2 and bottom 257: read in the wrong byte order, top becomes 512
  // while bottom stays 257 (0x0101), and the frame would look empty.
  const Case cases[] = {
      {"fli", &flic, flicHeader(200, 0xAF11, 200), Tessa::kReadable},
      {"flc", &flic, flicHeader(128, 0xAF12, 300), Tessa::kReadable},
      {"flic size below header", &flic, flicHeader(127, 0xAF12, 300), Tessa::kNotRecognized},
      {"flic size past file", &flic, flicHeader(400, 0xAF12, 300), Tessa::kNotRecognized},
      {"flic bad magic", &flic, flicHeader(200, 0xAF13, 200), Tessa::kNotRecognized},
      {"jpeg segment 4527", &flic, jpegWith4527, Tessa::kNotRecognized},
      {"short", &flic, "\x10\0\0", Tessa::kNotRecognized},
      {"ig4 trailer", &ig4, rasterEdit(5, 1), Tessa::kReadable},
      {"ig4 without body", &ig4, rasterEdit(5, 0), Tessa::kNotRecognized},
      {"ig4 of rlc type", &ig4, rasterEdit(2, 10), Tessa::kNotRecognized},
      {"ig4 bad mark", &ig4, rasterEdit(5, 10, false), Tessa::kNotRecognized},
      {"rlc trailer", &rlc, rasterEdit(2, 10), Tessa::kReadable},
      {"rlc of ig4 type", &rlc, rasterEdit(5, 10), Tessa::kNotRecognized},
      {"rlc without trailer", &rlc, std::string(1000, '\x01'), Tessa::kNotRecognized},
      {"pict v1", &pict_, pict(0, 0, 10, 20, std::string("\x11\x01", 2)), Tessa::kReadable},
      {"pict v2", &pict_, pict(0, 0, 4, 4, std::string("\x00\x11\x02\xFF", 4)), Tessa::kReadable},
      {"pict big-endian frame", &pict_, pict(2, 0, 257, 3, std::string("\x11\x01", 2)), Tessa::kReadable},
      {"pict empty frame", &pict_, pict(5, 0, 5, 3, std::string("\x11\x01", 2)), Tessa::kNotRecognized},
      {"pict negative width", &pict_, pict(0, 9, 5, -3, std::string("\x11\x01", 2)), Tessa::kNotRecognized},
      {"pict v2 without ff", &pict_, pict(0, 0, 4, 4, std::string("\x11\x02\x00", 3)), Tessa::kNotRecognized},
      {"pict other opcode", &pict_, pict(0, 0, 4, 4, std::string("\x12\x01", 2)), Tessa::kNotRecognized},
      {"pict preamble only", &pict_, std::string(512, '\0'), Tessa::kNotRecognized},
      {"cals type 1", &cals_, cals("srcdocid: NONE", "dstdocid: NONE", "rtype: 1"), Tessa::kReadable},
      {"cals dstdocid only", &cals_, cals("x", "dstdocid: NONE", "rtype: 1"), Tessa::kReadable},
      {"cals type 2", &cals_, cals("srcdocid: NONE", "x", "rtype: 2"), Tessa::kUnsupportedVariant},
      {"cals without rtype", &cals_, cals("srcdocid: NONE", "x", nullptr), Tessa::kNotRecognized},
      {"cals without docid", &cals_, cals("x", "y", "rtype: 1"), Tessa::kNotRecognized},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets its own file name, so no case can read bytes left by an earlier one.
    const std::string path = dir.file("f" + std::to_string(n++));
    TessaTest::writeFile(path, c.bytes);
    EXPECT_EQ(c.codec->identify(FileSpecifier::forPath(path), nullptr), c.expected) << c.name;
  }
}

TEST(IdentifyOnlyCodecs, AnswerTheirConstantsAndOpenWithoutFrames) {
  TessaTest::TempDir dir;
  FlicFormatCodec flic;
  PictFormatCodec pict_;
  CalsFormatCodec cals_;
  RlcFormatCodec rlc;
  Ig4FormatCodec ig4;
  struct Expect {
    Tessa::ImageFormatCodec* codec;
    int32_t capabilities, minor, variants;
    bool creates, aux1;
  } rows[] = {
      {&flic, 0x01, 0, 2, true, false}, {&pict_, 0x01, 0, 2, true, false},
      {&cals_, 0x11, 1, 6, true, false}, {&rlc, 0x01, 0, 1, false, true},
      {&ig4, 0x01, 0, 1, false, false},
  };
  // The file carries trailer type 5, which RLC refuses to identify in the test above. Every codec
  // must still open it below, so opening does not depend on identifying.
  const std::string path = dir.file("any");
  TessaTest::writeFile(path, rasterEdit(5, 100));
  for (const Expect& e : rows) {
    int32_t major = 0, minor = 0, build = 0;
    e.codec->getVersion(major, minor, build);
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, e.minor);
    EXPECT_EQ(build, 589);
    EXPECT_EQ(e.codec->capabilities(), e.capabilities);
    EXPECT_EQ(e.codec->numVariantTexts(), e.variants);
    EXPECT_FALSE(e.codec->hasWeakSignature());
    EXPECT_EQ(e.codec->auxiliaryFlag1(), e.aux1);
    EXPECT_EQ(e.codec->createWriter(), nullptr);
    EXPECT_FALSE(e.codec->canWrite(Tessa::RgbModel(), 1, 1));
    EXPECT_EQ(e.codec->identify(FileSpecifier(), nullptr), Tessa::kNotRecognized);

    // The test itself never creates this file. All codecs share the name, so a probe that left it
    // behind would also spoil the answer for the next codec.
    const std::string fresh = dir.file("fresh");
    EXPECT_EQ(e.codec->canCreateFile(FileSpecifier::forPath(fresh)), e.creates);
    EXPECT_FALSE(e.codec->canCreateFile(FileSpecifier::forPath(path)));  // exists
    // `test -e` exits with 0 only when the file exists, so a nonzero status means the probe
    // cleaned up.
    EXPECT_NE(std::system(("test -e " + fresh).c_str()), 0) << "probe left a file";

    std::unique_ptr<Tessa::ReadImageFileInterface> file(e.codec->openForRead(FileSpecifier::forPath(path)));
    // ASSERT stops the test here on null, before the pointer is used below.
    ASSERT_TRUE(file);
    EXPECT_EQ(file->numFrames(), 0);
    EXPECT_EQ(file->openFrame(0), nullptr);
    EXPECT_EQ(file->codec(), e.codec);
  }
  EXPECT_EQ(cals_.openStreamForWrite(nullptr), nullptr);
  EXPECT_TRUE(cals_.supportsOption(6));
}

// Files made by an independent encoder get the same answers.
TEST(IdentifyOnlyCodecs, IdentifyImageMagickPictAndCals) {
  const char* im = "/usr/bin/convert-im6.q16";
  // The shell's test fails when the program is missing or not executable, and the test is then
  // skipped rather than failed.
  if (std::system((std::string("test -x ") + im).c_str()) != 0) GTEST_SKIP() << "no ImageMagick";
  TessaTest::TempDir dir;
  const std::string pictPath = dir.file("a.pict"), calsPath = dir.file("a.cals");
  ASSERT_EQ(std::system((std::string(im) + " -size 5x3 xc:red " + pictPath).c_str()), 0);
  ASSERT_EQ(std::system((std::string(im) + " -size 9x7 xc:white -monochrome " + calsPath).c_str()), 0);
  PictFormatCodec pict_;
  CalsFormatCodec cals_;
  EXPECT_EQ(pict_.identify(FileSpecifier::forPath(pictPath), nullptr), Tessa::kReadable);
  EXPECT_EQ(cals_.identify(FileSpecifier::forPath(calsPath), nullptr), Tessa::kReadable);
  // Each codec must also refuse the other's file, so that accepting everything would not pass.
  EXPECT_EQ(pict_.identify(FileSpecifier::forPath(calsPath), nullptr), Tessa::kNotRecognized);
  EXPECT_EQ(cals_.identify(FileSpecifier::forPath(pictPath), nullptr), Tessa::kNotRecognized);
}

// Every text answers from its own id, and a variant index past the list
// answers the first variant's text.
TEST(IdentifyOnlyCodecs, LoadTheirTextsById) {
  TessaTest::TempDir dir;
  FlicFormatCodec flic;
  PictFormatCodec pict_;
  CalsFormatCodec cals_;
  RlcFormatCodec rlc;
  Ig4FormatCodec ig4;
  struct Texts {
    Tessa::ImageFormatCodec* codec;
    std::vector<int32_t> variants;
    int32_t primary, secondary, credits;
  } rows[] = {
      {&flic, {3103, 3104}, 3100, 3101, 3102},
      {&pict_, {10103, 10104}, 10100, 10101, 10102},
      {&cals_, {1100, 1101, 1102, 1103, 1104, 1118}, 1105, 1116, 1117},
      {&rlc, {12103}, 12100, 12101, 12102},
      {&ig4, {6103}, 6100, 6101, 6102},
  };
  // Each line is an id and a text made from that id, such as "3103 t3103", so a wrong answer shows
  // which id was looked up.
  std::string table;
  for (const Texts& t : rows) {
    for (int32_t id : t.variants) table += std::to_string(id) + " t" + std::to_string(id) + "\n";
    for (int32_t id : {t.primary, t.secondary, t.credits})
      table += std::to_string(id) + " t" + std::to_string(id) + "\n";
  }
  const std::string path = dir.file("texts.txt");
  TessaTest::writeFile(path, table);
  Tessa::setCodecTextsPath(path);
  auto text = [](int32_t id) { return "t" + std::to_string(id); };
  for (const Texts& t : rows) {
    Tessa::StringBuffer out;
    const int32_t count = static_cast<int32_t>(t.variants.size());
    // The loop runs one step past the list on purpose. FLIC has two variants, so indexes 0, 1 and
    // 2 expect t3103, t3104 and t3103 again. The last CALS id jumps from 1104 to 1118, so adding
    // the index to a first id would not do.
    for (int32_t i = 0; i <= count; ++i) {
      t.codec->variantText(i, out);
      EXPECT_EQ(out.text(), text(t.variants[i < count ? size_t(i) : 0])) << t.primary << " variant " << i;
    }
    EXPECT_TRUE(t.codec->primaryText(out));
    EXPECT_EQ(out.text(), text(t.primary));
    EXPECT_TRUE(t.codec->secondaryText(out));
    EXPECT_EQ(out.text(), text(t.secondary));
    EXPECT_TRUE(t.codec->creditsText(out));
    EXPECT_EQ(out.text(), text(t.credits));
  }
  // The path is set through a free function and not per codec, so it is replaced here to keep this
  // table from later tests. The checks above are EXPECTs, so a failed one still reaches this line.
  Tessa::setCodecTextsPath("");
}

// Records whether it was closed; reads nothing.
class ClosingStream : public Tessa::DataStreamInterface {
 public:
  void read(int32_t, void*, int32_t& bytesRead) override { bytesRead = 0; }
  bool write(int32_t, const void*) override { return false; }
  bool setMode(int32_t) override { return true; }
  bool rewind() override { return true; }
  void close() override { closed = true; }
  bool closed = false;
};

TEST(IdentifyOnlyCodecs, CalsStreamReadFileHasNoFramesAndClosesTheStream) {
  CalsFormatCodec cals_;
  ClosingStream stream;
  {
    // The stream is a local object, so the file may close it but must not delete it. The inner
    // block destroys the file while the stream is still alive to be checked.
    std::unique_ptr<Tessa::ReadImageFileInterface> file(cals_.openStreamForRead(&stream));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->numFrames(), 0);
    EXPECT_EQ(file->codec(), &cals_);
    // Opening and querying must leave the stream open; only the end of the file object may close
    // it.
    EXPECT_FALSE(stream.closed);
  }
  EXPECT_TRUE(stream.closed);
}

namespace {

TEST(IdentifyOnlyCodecs, AnswerTheirNamedPropertiesAndNoOthers) {
  const CalsFormatCodec cals;
  const Ig4FormatCodec ig4;
  const RlcFormatCodec rlc;
  const FlicFormatCodec flic;
  auto named = [](const Tessa::ImageFormatCodec& c, const char* name) {
    // Number 0 goes with every lookup by name, so the name has to decide the answer.
    return c.supportsProperty(0, Tessa::StringBuffer::fromText(name));
  };
  struct Case {
    const Tessa::ImageFormatCodec* codec;
    const char* name;
    bool supported;
  } const cases[] = {
      {&cals, "rtype", true},      {&cals, "RPELCNT", true},  {&cals, "notes", true},
      {&cals, "Gamma", false},     {&cals, "", false},        {&ig4, "Resolution", true},
      {&ig4, "Record format", false}, {&rlc, "Record format", true}, {&rlc, "Width", true},
      {&flic, "Width", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(named(*c.codec, c.name), c.supported);
  }
  // Here the number is nonzero and the buffer is left at its default, so the number decides: CALS
  // accepts 3, IG4 accepts 7 and RLC refuses 3.
  EXPECT_TRUE(cals.supportsProperty(3, Tessa::StringBuffer()));
  EXPECT_TRUE(ig4.supportsProperty(7, Tessa::StringBuffer()));
  EXPECT_FALSE(rlc.supportsProperty(3, Tessa::StringBuffer()));
}

}  // namespace
