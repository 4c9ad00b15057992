/*
 * Declares a codec for files that can be named but not shown, and the read file that stands for
 * one. The read file answers from the codec pointer and file specifier it was built with, or with
 * constants, so building one does not touch the disk. It has no state that changes, so its methods
 * may be called in any order.
 */
#pragma once
// FLIC animations: identified by their header, not decoded. A read file on
// one has no frames, so callers fall back as for any unreadable image.

#include "tessa/codec/format_codec.h"
#include "tessa/codec/read_interfaces.h"

class FlicFormatCodec : public Tessa::ImageFormatCodec {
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
  bool canWrite(const Tessa::DataModel& model, int32_t width, int32_t height) const override;
  Tessa::ReadImageFileInterface* openForRead(const Tessa::FileSpecifier& file,
                                             Tessa::CompanionFileLocator* locator) const override;
  Tessa::ReadImageFileInterface* openForRead(const Tessa::FileSpecifier& file) const override;
};

class FlicFormatCodecApiVersion : public Tessa::FormatCodecApiVersion {};

class FlicReadFile : public Tessa::ReadImageFileInterface {
 public:
  FlicReadFile(Tessa::ImageFormatCodec* codec, const Tessa::FileSpecifier& file)
      : codec_(codec), file_(file) {}
  Tessa::ImageFormatCodec* codec() const override { return codec_; }
  const Tessa::FileSpecifier& fileSpecifier() const override { return file_; }
  // Agrees with openFrame, which gives null for any index, so a caller that loops over the frames
  // does nothing.
  int32_t numFrames() const override { return 0; }
  Tessa::ReadImageFileFrameInterface* openFrame(int32_t) override { return nullptr; }

 private:
  // Borrowed: nothing here deletes it, so the codec must outlive the read file.
  Tessa::ImageFormatCodec* codec_;
  // Held by value, so the reference from fileSpecifier() stays valid for as long as the read file
  // does.
  Tessa::FileSpecifier file_;
};
