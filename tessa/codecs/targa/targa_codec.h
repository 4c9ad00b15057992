#pragma once

#include "tessa/tessa_export.h"

// Targa (TGA) files: colour-mapped, true-colour and gray images, raw or
// run-length coded, read and written. The format has no reliable
// signature, so the session asks this codec last.

#include "tessa/codec/format_codec.h"

class TESSA_EXPORT TargaFormatCodec : public Tessa::ImageFormatCodec {
 public:
  void getVersion(int32_t& major, int32_t& minor, int32_t& build) const override;
  int32_t capabilities() const override;
  bool canCreateFile(const Tessa::FileSpecifier& file) const override;
  bool hasWeakSignature() const override;
  bool supportsOption(int32_t code) const override;
  bool supportsProperty(int32_t type, const Tessa::StringBuffer& name) const override;
  int32_t numVariantTexts() const override;
  void variantText(int32_t index, Tessa::StringBuffer& out) const override;
  bool primaryText(Tessa::StringBuffer& out) const override;
  bool secondaryText(Tessa::StringBuffer& out) const override;
  bool creditsText(Tessa::StringBuffer& out) const override;
  Tessa::IdentifyResult identify(const Tessa::FileSpecifier& file,
                                 Tessa::CompanionFileLocator* locator) const override;
  // Width and height 1 to 65534; RGB, palette or gray of 8 or 32 bits.
  bool canWrite(const Tessa::DataModel& model, int32_t width, int32_t height) const override;
  Tessa::ReadImageFileInterface* openForRead(const Tessa::FileSpecifier& file,
                                             Tessa::CompanionFileLocator* locator) const override;
  Tessa::ReadImageFileInterface* openForRead(const Tessa::FileSpecifier& file) const override;
  Tessa::WriteImageFileInterface* createWriter() const override;
};

class TESSA_EXPORT TargaFormatCodecApiVersion : public Tessa::FormatCodecApiVersion {};
