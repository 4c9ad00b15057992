/*
 * Declares the read-only GIF codec: identify decides by signature whether a file is one, and
 * openForRead wraps it in a read file that scans for the first image. The shorter openForRead
 * passes a null locator to the longer one, so both build the same kind of object.
 */
#pragma once
// GIF files (GIF87a and GIF89a): the first image is read as 8-bit palette
// rows; animation, transparency and extensions are ignored. No writer.

#include "tessa/codec/format_codec.h"

class GifFormatCodec : public Tessa::ImageFormatCodec {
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
  // False for any model and size, in step with canCreateFile and with capabilities, which reports
  // reading alone.
  bool canWrite(const Tessa::DataModel& model, int32_t width, int32_t height) const override;
  Tessa::ReadImageFileInterface* openForRead(const Tessa::FileSpecifier& file,
                                             Tessa::CompanionFileLocator* locator) const override;
  Tessa::ReadImageFileInterface* openForRead(const Tessa::FileSpecifier& file) const override;
};

// Adds nothing to its base; it only gives this codec a distinct type.
class GifFormatCodecApiVersion : public Tessa::FormatCodecApiVersion {};
