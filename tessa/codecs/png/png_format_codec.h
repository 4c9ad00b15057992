#pragma once

#include "tessa/tessa_export.h"

// The PNG codec: identification, constant answers, and the entry points
// that open PNG files and streams for reading and writing.

#include <cstdint>

#include "tessa/codec/format_codec.h"

namespace Tessa {

class TESSA_EXPORT PngFormatCodec : public ImageFormatCodec, public ImageFormatCodecStreamingInterface {
 public:
  void getVersion(int32_t& major, int32_t& minor, int32_t& build) const override;
  int32_t capabilities() const override;
  bool canCreateFile(const FileSpecifier& file) const override;
  bool hasWeakSignature() const override;
  bool supportsOption(int32_t code) const override;
  // Type 0 with one of the 16 format-specific names; types 3, 6, 7, 8.
  bool supportsProperty(int32_t propertyType, const StringBuffer& name) const override;
  int32_t numVariantTexts() const override;
  void variantText(int32_t index, StringBuffer& out) const override;
  bool primaryText(StringBuffer& out) const override;
  bool secondaryText(StringBuffer& out) const override;
  // The banner of the PNG library in use.
  bool creditsText(StringBuffer& out) const override;
  IdentifyResult identify(const FileSpecifier& file, CompanionFileLocator* locator) const override;
  bool canWrite(const DataModel& model, int32_t width, int32_t height) const override;
  ReadImageFileInterface* openForRead(const FileSpecifier& file,
                                      CompanionFileLocator* locator) const override;
  ReadImageFileInterface* openForRead(const FileSpecifier& file) const override;
  WriteImageFileInterface* createWriter() const override;

  ReadImageFileInterface* openStreamForRead(DataStreamInterface* stream) const override;
  WriteImageFileInterface* openStreamForWrite(DataStreamInterface* stream) const override;

  // Whether `index` is one of the 16 format-specific property indexes.
  virtual bool isCustomPropertyIndex(int32_t index) const;
  // The name text of format-specific property `index`; false when there
  // is none.
  virtual bool customPropertyName(int32_t index, StringBuffer& out) const;
};

class TESSA_EXPORT PngFormatCodecApiVersion : public FormatCodecApiVersion {};

}  // namespace Tessa
