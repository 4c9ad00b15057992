#pragma once
// The TIFF codec: reads baseline TIFF plus tiles, 16-bit and float
// samples, YCbCr, CMYK and Lab through libtiff, and writes TIFF files of
// any number of directories.

#include <cstdint>

#include "tessa/codec/format_codec.h"

namespace Tessa {

class TiffFormatCodec : public ImageFormatCodec {
 public:
  // LZW mode: 0 leaves LZW directories out and offers no LZW; 1 (or
  // above 2) reads LZW; 2 also writes it.
  explicit TiffFormatCodec(int32_t lzwMode = 0);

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
  IdentifyResult identify(const FileSpecifier& file, CompanionFileLocator* locator) const override;
  bool canWrite(const DataModel& model, int32_t width, int32_t height) const override;
  ReadImageFileInterface* openForRead(const FileSpecifier& file,
                                      CompanionFileLocator* locator) const override;
  ReadImageFileInterface* openForRead(const FileSpecifier& file) const override;
  WriteImageFileInterface* createWriter() const override;

  // The name text of format-specific property `index` (0..16; 0, 13 and
  // 16 have none and leave `out` unchanged); false for other indexes.
  virtual bool customPropertyName(int32_t index, StringBuffer& out) const;
  // 0, 1 or 2.
  virtual int32_t lzwMode() const;

  // "$TIFF_Private_Tag#%05d".
  static void privateTagPropertyName(uint32_t tag, StringBuffer& out);
  // The tag a private-tag property name stands for, or 0.
  static uint32_t privateTagFromName(const StringBuffer& name);

  int32_t lzwSetting() const { return lzwMode_; }

 private:
  int32_t lzwMode_;
};

// Text ids of the format-specific properties by index (0 when none).
int32_t tiffCustomPropertyTextId(int32_t index);

}  // namespace Tessa
