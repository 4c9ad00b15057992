// A write that fails part way raises "Write error" and leaves no file, for
// both writers. The file size limit makes the failure happen.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../../support/test_session.h"
#include "codec_test_support.h"
#include "tessa/codec/write_interfaces.h"
#include "tessa/codecs/bmp/bmp_format_codec.h"
#include "tessa/codecs/pcx/pcx_format_codec.h"
#include "tessa/model/data_type.h"

using namespace CodecTest;

namespace {

// Limits the size of files this process writes while it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // Past the limit the kernel raises SIGXFSZ, whose default action ends the process; ignoring it
    // makes the write call fail with an error instead. It is set before the limit drops.
    previousHandler_ = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    // Lowers the soft limit and keeps the hard one, so the destructor can raise it again without
    // privileges.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // Reverse order of the constructor: the old limit returns while the signal is still ignored.
    setrlimit(RLIMIT_FSIZE, &previous_);
    signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit previous_{};
  sighandler_t previousHandler_;
};

TEST(CodecWriteFailure, RaisesWriteErrorAndRemovesTheFile) {
  TessaTest::TempDir dir;
  const BmpFormatCodec bmp;
  const PcxFormatCodec pcx;
  struct Case {
    const Tessa::ImageFormatCodec* codec;
    int32_t kind;
    int32_t bytesPerPixel;
  };
  // The rows hold 360,000 bytes for the BMP case and 90,000 for the PCX case, far above the
  // 4096-byte limit.
  for (const Case& c : {Case{&bmp, Tessa::kColourRgb, 4}, Case{&pcx, Tessa::kColourGray, 1}}) {
    const std::string path = dir.file(c.codec == &bmp ? "big.bmp" : "big.pcx");
    std::unique_ptr<Tessa::WriteImageFileInterface> writer(c.codec->createWriter());
    ASSERT_TRUE(writer->setFileSpecifier(Tessa::FileSpecifier::forPath(path)));
    std::unique_ptr<Tessa::WriteImageFileFrameInterface> frame(writer->createFrame());
    frame->setSize(300, 300);
    frame->setColourKind(c.kind);
    std::vector<Bytes> rows;
    for (int r = 0; r < 300; ++r) {
      Bytes row(size_t(300 * c.bytesPerPixel));
      for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(i * 7 + size_t(r));  // little to run-length code
      rows.push_back(row);
    }
    MemoryRowIterator it(300, rows);
    std::string message;
    {
      // The inner scope ends the limit right after writeFrame, so the checks below run under the
      // old one.
      FileSizeLimit limit(4096);
      EXPECT_EQ(TessaTest::thrownCode([&] { writer->writeFrame(*frame, it); }, &message), 10);
    }
    EXPECT_EQ(message, "Write error");
    // Checked while the writer still exists and again after it is destroyed, so neither the failed
    // write nor the destructor may leave a file behind.
    EXPECT_FALSE(std::filesystem::exists(path));
    writer.reset();
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

}  // namespace
