/*
 * Checks how a TESSASession picks a codec for a file, keeps its codec registry and guards its
 * settings, and how codec texts are loaded. ScriptedCodec stands in for real codecs: it gives a
 * fixed answer and writes its name to a log owned by the test, which shows whom the session asked
 * and in what order. The session is a single instance per process, so a test that needs a fresh
 * one relies on the previous one being gone. The path of the codec texts is likewise shared
 * between tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/memory_rows.h"
#include "support/test_session.h"
#include "tessa/codec/codec_texts.h"
#include "tessa/descriptor/file_read_descriptor.h"
#include "tessa/image/image.h"
#include "tessa/model/data_model.h"

using namespace Tessa;
using namespace TessaTest;

namespace {

// A codec that answers a fixed identification result and logs the call.
class ScriptedCodec : public ImageFormatCodec {
 public:
  // The log is borrowed and may be null; when given, it must outlive the calls to identify. The
  // default API version 3 is one the registry accepts.
  ScriptedCodec(std::string name, IdentifyResult answer, std::vector<std::string>* log,
                bool weak = false, int32_t apiMajor = 3)
      : name_(std::move(name)), answer_(answer), log_(log), weak_(weak), apiMajor_(apiMajor) {}

  void getVersion(int32_t& a, int32_t& b, int32_t& c) const override { a = b = c = 0; }
  // Registration depends on the major number: 3 is accepted, and the registry test below has 4
  // refused.
  void getApiVersion(int32_t& major, int32_t& minor) const override {
    major = apiMajor_;
    minor = 0;
  }
  int32_t capabilities() const override { return kCanRead; }
  bool canCreateFile(const FileSpecifier&) const override { return false; }
  // Decides in which pass the session asks this codec: strong ones come first, weak ones after all
  // of them.
  bool hasWeakSignature() const override { return weak_; }
  bool supportsOption(int32_t) const override { return false; }
  bool supportsProperty(int32_t, const StringBuffer&) const override { return false; }
  int32_t numVariantTexts() const override { return 0; }
  void variantText(int32_t, StringBuffer&) const override {}
  bool primaryText(StringBuffer&) const override { return false; }
  bool secondaryText(StringBuffer&) const override { return false; }
  bool creditsText(StringBuffer&) const override { return false; }
  IdentifyResult identify(const FileSpecifier&, CompanionFileLocator*) const override {
    // Logged on each call, so a codec that is asked twice appears twice.
    if (log_) log_->push_back(name_);
    return answer_;
  }
  bool canWrite(const DataModel&, int32_t, int32_t) const override { return false; }
  ReadImageFileInterface* openForRead(const FileSpecifier&, CompanionFileLocator*) const override {
    return nullptr;
  }
  ReadImageFileInterface* openForRead(const FileSpecifier&) const override { return nullptr; }

 private:
  std::string name_;
  IdentifyResult answer_;
  std::vector<std::string>* log_;
  bool weak_;
  int32_t apiMajor_;
};

}  // namespace

// Three passes are expected. Strong codecs are asked in registration order, and any answer but
// kNotRecognized ends the search. Weak codecs come next, where kReadable wins but
// kUnsupportedVariant does not yet count. They are then asked again, and this time the unsupported
// variant is accepted. With a weak unsupported codec 0 and a strong codec 1 that recognises
// nothing, the order is 1, 0, 0.
TEST(SessionIdentification, AsksStrongCodecsInOrderThenWeakOnesTwice) {
  struct Case {
    const char* name;
    // The position in this list serves as registration order, as the name written to the log and
    // as the index used by chosen.
    std::vector<std::pair<IdentifyResult, bool>> codecs;  // answer, weak
    IdentifyResult result;
    int chosen;  // index, -1 for none
    std::vector<std::string> asked;
  };
  const std::vector<Case> cases = {
      {"first strong answer wins",
       {{kNotRecognized, false}, {kReadable, false}, {kReadable, false}}, kReadable, 1, {"0", "1"}},
      {"unsupported variant stops the first pass",
       {{kUnsupportedVariant, false}, {kReadable, false}}, kUnsupportedVariant, 0, {"0"}},
      {"truncated counts as recognised", {{kTruncated, false}}, kTruncated, 0, {"0"}},
      {"weak codec is asked after every strong one",
       {{kNotRecognized, false}, {kReadable, true}, {kNotRecognized, false}}, kReadable, 1,
       {"0", "2", "1"}},
      {"weak unsupported variant only in the third pass",
       {{kUnsupportedVariant, true}, {kNotRecognized, false}}, kUnsupportedVariant, 0,
       {"1", "0", "0"}},
      {"nothing recognises", {{kNotRecognized, false}, {kNotRecognized, true}}, kNotRecognized, -1,
       {"0", "1", "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSession session;
    std::vector<std::string> log;
    // The session is handed raw pointers. Holding the codecs through unique_ptr keeps their
    // addresses fixed when this vector grows.
    std::vector<std::unique_ptr<ScriptedCodec>> codecs;
    for (size_t i = 0; i < c.codecs.size(); ++i) {
      codecs.push_back(std::make_unique<ScriptedCodec>(std::to_string(i), c.codecs[i].first, &log,
                                                       c.codecs[i].second));
      ASSERT_TRUE(session->registerFormatCodec(codecs.back().get()));
    }
    ImageFormatCodec* chosen = nullptr;
    EXPECT_EQ(session->identifyFormat(FileSpecifier::forPath("/x"), chosen), c.result);
    // When nothing recognises the file, chosen must be null; an unsupported or truncated file
    // still names the codec that recognised it.
    EXPECT_EQ(chosen, c.chosen < 0 ? nullptr : codecs[static_cast<size_t>(c.chosen)].get());
    EXPECT_EQ(log, c.asked);
  }
}

TEST(SessionIdentification, ACodecThatRaisesCountsAsNotRecognising) {
  class Raising : public ScriptedCodec {
   public:
    // The kReadable given to the base is never returned, because the override below raises first.
    Raising() : ScriptedCodec("raising", kReadable, nullptr) {}
    IdentifyResult identify(const FileSpecifier&, CompanionFileLocator*) const override {
      // Thrown as a pointer, so a handler that catches the exception by reference would miss it.
      throw new FormatCodecException(kCorruptImage, "Corrupt image file");
    }
  };
  TestSession session;
  Raising raising;
  ScriptedCodec next("next", kReadable, nullptr);
  session->registerFormatCodec(&raising);
  session->registerFormatCodec(&next);
  ImageFormatCodec* chosen = nullptr;
  EXPECT_EQ(session->identifyFormat(FileSpecifier::forPath("/x"), chosen), kReadable);
  // The raising codec was registered first, so getting here shows that its exception neither
  // escapes nor ends the search.
  EXPECT_EQ(chosen, &next);
}

TEST(SessionIdentification, NoCodecsMeansNotRecognized) {
  TestSession session;
  ImageFormatCodec* chosen = nullptr;
  EXPECT_EQ(session->identifyFormat(FileSpecifier::forPath("/x"), chosen), kNotRecognized);
  EXPECT_EQ(FileReadDescriptor::identifyFormat(FileSpecifier::forPath("/x"), nullptr), kNotRecognized);
}

TEST(SessionRegistry, GrowsByTenKeepsOrderAndRejectsOtherApiVersions) {
  TestSession session;
  std::vector<std::unique_ptr<ScriptedCodec>> codecs;
  for (int i = 0; i < 11; ++i) {
    codecs.push_back(std::make_unique<ScriptedCodec>("c", kNotRecognized, nullptr));
    ASSERT_TRUE(session->registerFormatCodec(codecs.back().get()));
    // The first ten codecs fit the initial capacity of 10; the eleventh makes it 20. The loop
    // below then checks that growing kept the pointers and their order.
    EXPECT_EQ(session->registryCapacity(), i < 10 ? 10 : 20);
  }
  for (int i = 0; i < 11; ++i) EXPECT_EQ(session->formatCodec(i), codecs[static_cast<size_t>(i)].get());
  EXPECT_EQ(session->formatCodec(-1), nullptr);
  // The count itself is one past the last index, so it is out of range just like -1.
  EXPECT_EQ(session->formatCodec(session->numFormatCodecs()), nullptr);

  ScriptedCodec future("future", kReadable, nullptr, false, 4);
  EXPECT_FALSE(session->registerFormatCodec(&future));
  EXPECT_EQ(session->numFormatCodecs(), 11);
}

TEST(Session, SecondInitializeReturnsTheFirstAndIgnoresItsArguments) {
  TestSession session;
  // An empty specifier makes a first initialize raise, as the next test shows, so returning the
  // existing session proves that the arguments were not used.
  EXPECT_EQ(TESSASession::initialize(FileSpecifier(), -1), &*session);
  EXPECT_EQ(TESSASession::instance(), &*session);
  int32_t a, b, c, d, build;
  session->getVersion(a, b, c, d, build);
  EXPECT_EQ(std::vector<int32_t>({a, b, c, d, build}), std::vector<int32_t>({3, 0, 1, 1, 589}));
}

// No TestSession is created here: with one alive, initialize would return it and never try to
// create the file.
TEST(Session, FailedConstructionLeavesNoSession) {
  TempDir dir;
  std::string message;
  int32_t code = thrownCode<FileIOException>(
      [&] { TESSASession::initialize(FileSpecifier::forPath(dir.file("missing/IMG.tmp")), 0); },
      &message);
  EXPECT_EQ(code, 1);  // path not found
  EXPECT_EQ(message, "Unable to create temporary file");
  EXPECT_EQ(TESSASession::instance(), nullptr);

  // This second attempt raises again, which it could not do if the first failure had left a
  // half-built instance to return.
  EXPECT_EQ(thrownCode<FileIOException>([] { TESSASession::initialize(FileSpecifier(), 0); }), 1);
  EXPECT_EQ(TESSASession::instance(), nullptr);
}

TEST(Session, DelayLoadModeIsRefusedOnceAnImageExists) {
  TestSession session;
  // The default mode is 0, so moving to 2 first makes the return to 0 at the end a visible change.
  session->setDelayLoadMode(2);
  EXPECT_EQ(session->delayLoadMode(), 2);
  std::vector<uint8_t> pixels(8);
  {
    Image image(pixels.data(), Size{1, 1}, RgbGrayModel());
    std::string message;
    // Expects a refusal while the image is alive. The inner block destroys the image before the
    // setting is tried again, so what counts is images existing now, not ever having existed.
    EXPECT_EQ(thrownCode<TESSASettingsException>([&] { session->setDelayLoadMode(0); }, &message), 0);
    EXPECT_EQ(message, "Must be called before loading any images");
  }
  session->setDelayLoadMode(0);  // the image is gone
  EXPECT_EQ(session->delayLoadMode(), 0);
}

TEST(Session, DefaultSettings) {
  TestSession session;
  EXPECT_EQ(session->descriptorRetention(), 1);
  EXPECT_EQ(session->delayLoadMode(), 0);
  EXPECT_TRUE(session->isDirectTileReadEnabled());
  // The setter takes the disabled sense and the getter reports the enabled one, so true here must
  // read back as false.
  session->setDirectTileReadDisabled(true);
  EXPECT_FALSE(session->isDirectTileReadEnabled());
}

TEST(CodecTexts, LoadsByIdAndGivesEmptyTextsWithoutTheFile) {
  TempDir dir;
  // The first entry ends in a carriage return and newline, the second in a newline with nothing
  // after its id.
  writeFile(dir.file("texts.txt"), "# codec texts\n11100 Portable Network Graphics\r\n11101 \n");
  setCodecTextsPath(dir.file("texts.txt"));
  StringBuffer out;
  EXPECT_TRUE(loadCodecText(11100, out));
  EXPECT_EQ(out.text(), "Portable Network Graphics");
  EXPECT_EQ(out.encoding(), StringBuffer::kMultiByte);
  // 25 characters and the terminating zero; a carriage return left in the text would make it 27.
  EXPECT_EQ(out.length(), 26);
  // An id with an empty text still counts as found, unlike the unknown id below.
  EXPECT_TRUE(loadCodecText(11101, out));
  EXPECT_EQ(out.text(), "");
  EXPECT_FALSE(loadCodecText(424242, out));

  setCodecTextsPath(dir.file("absent.txt"));
  // The same id loaded a moment ago, so texts from the earlier path must not be served after the
  // path changes. The output is also overwritten on failure: its length drops to 1, the
  // terminating zero alone.
  EXPECT_FALSE(loadCodecText(11100, out));
  EXPECT_EQ(out.length(), 1);
  EXPECT_EQ(out.text(), "");
  // The path outlives this test, and the next one loads a text without setting any path of its
  // own.
  setCodecTextsPath("");
}

TEST(CodecTexts, AreFoundBesideTheBinaryInTheBuildTree) {
  // bin/ and share/zel/ sit side by side in the build tree as installed.
  EXPECT_NE(defaultCodecTextsPath().find("/share/zel/TessaFormatsRes.txt"), std::string::npos);
  StringBuffer out;
  // Reads the real texts file of the build tree, so this fails if that file is not in place or its
  // entry 11100 changes.
  EXPECT_TRUE(loadCodecText(11100, out));
  EXPECT_EQ(out.text(), "Portable Network Graphics");
}
