#pragma once
// What the codecs that identify a format without decoding it share: a
// version from their record, texts from the codec text table, no writer,
// and read files with no frames, so callers fall back as for any
// unreadable image. Each codec adds its own identification and flags.

#include <vector>

#include "tessa/codec/format_codec.h"
#include "tessa/codec/read_interfaces.h"

namespace TessaCodecs {

// Codec text ids: the variant texts in index order (an index past them
// answers the first), then the primary, secondary and credits texts.
struct IdentifyOnlyTexts {
  std::vector<int32_t> variants;
  int32_t primary;
  int32_t secondary;
  int32_t credits;
};

class IdentifyOnlyFormatCodec : public Tessa::ImageFormatCodec {
 public:
  void getVersion(int32_t& major, int32_t& minor, int32_t& build) const override;
  int32_t capabilities() const override;
  bool hasWeakSignature() const override;
  int32_t numVariantTexts() const override;
  void variantText(int32_t index, Tessa::StringBuffer& out) const override;
  bool primaryText(Tessa::StringBuffer& out) const override;
  bool secondaryText(Tessa::StringBuffer& out) const override;
  bool creditsText(Tessa::StringBuffer& out) const override;
  bool canWrite(const Tessa::DataModel& model, int32_t width, int32_t height) const override;
  Tessa::ReadImageFileInterface* openForRead(const Tessa::FileSpecifier& file,
                                             Tessa::CompanionFileLocator* locator) const override;
  Tessa::ReadImageFileInterface* openForRead(const Tessa::FileSpecifier& file) const override;

 protected:
  IdentifyOnlyFormatCodec(const char* versionRecord, const IdentifyOnlyTexts& texts);
  // Whether `name` is one of the format's named properties (case is not
  // significant); an empty name never is.
  static bool isNamedProperty(const Tessa::StringBuffer& name, const std::vector<const char*>& names);

 private:
  const char* versionRecord_;
  std::vector<int32_t> variantTexts_;
  int32_t primaryText_;
  int32_t secondaryText_;
  int32_t creditsText_;
};

// A read file with no frames, on a file or on a stream (closed when the
// read file goes, not owned).
class FramelessReadFile : public Tessa::ReadImageFileInterface {
 public:
  FramelessReadFile(Tessa::ImageFormatCodec* codec, const Tessa::FileSpecifier& file)
      : codec_(codec), file_(file) {}
  FramelessReadFile(Tessa::ImageFormatCodec* codec, Tessa::DataStreamInterface* stream)
      : codec_(codec), stream_(stream) {}
  ~FramelessReadFile() override;
  FramelessReadFile(const FramelessReadFile&) = delete;
  FramelessReadFile& operator=(const FramelessReadFile&) = delete;

  Tessa::ImageFormatCodec* codec() const override { return codec_; }
  const Tessa::FileSpecifier& fileSpecifier() const override { return file_; }
  int32_t numFrames() const override { return 0; }
  Tessa::ReadImageFileFrameInterface* openFrame(int32_t) override { return nullptr; }

 private:
  Tessa::ImageFormatCodec* codec_;
  Tessa::FileSpecifier file_;
  Tessa::DataStreamInterface* stream_ = nullptr;
};

}  // namespace TessaCodecs
