#pragma once
// The JPEG codec: reads baseline, progressive and arithmetic-coded JPEG
// streams through libjpeg and writes JFIF files.

#include "tessa/codec/format_codec.h"
#include "tessa/codecs/jfif/jfif_library.h"

namespace Tessa {

class JfifFormatCodec : public ImageFormatCodec, public ImageFormatCodecStreamingInterface {
 public:
  // libjpeg's working memory is bounded by the library's allocation limit
  // unless `limits` says otherwise.
  JfifFormatCodec();
  explicit JfifFormatCodec(const JfifDecodeLimits& limits);

  void getVersion(int32_t& major, int32_t& minor, int32_t& build) const override;
  int32_t capabilities() const override;
  bool canCreateFile(const FileSpecifier& file) const override;
  bool hasWeakSignature() const override;
  bool supportsOption(int32_t code) const override;
  bool supportsProperty(int32_t propertyType, const StringBuffer& name) const override;
  int32_t numVariantTexts() const override;
  void variantText(int32_t index, StringBuffer& out) const override;
  bool primaryText(StringBuffer& out) const override;
  bool secondaryText(StringBuffer& out) const override;
  bool creditsText(StringBuffer& out) const override;
  // FF D8 FF: readable.
  IdentifyResult identify(const FileSpecifier& file, CompanionFileLocator* locator) const override;
  bool canWrite(const DataModel& model, int32_t width, int32_t height) const override;
  ReadImageFileInterface* openForRead(const FileSpecifier& file,
                                      CompanionFileLocator* locator) const override;
  ReadImageFileInterface* openForRead(const FileSpecifier& file) const override;
  WriteImageFileInterface* createWriter() const override;

  ReadImageFileInterface* openStreamForRead(DataStreamInterface* stream) const override;
  WriteImageFileInterface* openStreamForWrite(DataStreamInterface* stream) const override;

  // The names of the codec's own properties: 0 the comment, 1 the
  // progressive output; false for other indexes.
  virtual bool customPropertyName(int32_t index, StringBuffer& out) const;

  const JfifDecodeLimits& limits() const { return limits_; }

 private:
  JfifDecodeLimits limits_;
};

}  // namespace Tessa
