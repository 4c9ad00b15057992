/*
 * Declares the codec object through which bitmap files are identified, opened and written. A
 * caller identifies a file and then opens it with openForRead, or asks canWrite about a model and
 * size before it takes a writer from createWriter. The read and write objects are newly allocated
 * and belong to the caller.
 */
#pragma once

#include "tessa/tessa_export.h"

// The BMP codec: device-independent bitmap files, read at 1, 2, 4, 8,
// 16 (5-5-5 or bit fields), 24 and 32 bits, written at 1, 2, 4, 8, 24
// and 32 bits.

#include <string>

#include "tessa/codec/format_codec.h"

// Adds no data members, so its const methods share no state of this class between files.
class TESSA_EXPORT BmpFormatCodec : public Tessa::ImageFormatCodec {
 public:
  void getVersion(int32_t& major, int32_t& minor, int32_t& build) const override;
  int32_t capabilities() const override;
  bool canCreateFile(const Tessa::FileSpecifier& file) const override;
  bool hasWeakSignature() const override;
  bool supportsOption(int32_t code) const override;
  bool supportsProperty(int32_t propertyType, const Tessa::StringBuffer& name) const override;
  int32_t numVariantTexts() const override;
  void variantText(int32_t index, Tessa::StringBuffer& out) const override;
  bool primaryText(Tessa::StringBuffer& out) const override;
  bool secondaryText(Tessa::StringBuffer& out) const override;
  bool creditsText(Tessa::StringBuffer& out) const override;
  // Ignores the locator and drops the reason: the answer rests on the bitmap's own headers, and
  // the locator matters to openForRead instead.
  Tessa::IdentifyResult identify(const Tessa::FileSpecifier& file,
                                 Tessa::CompanionFileLocator* locator) const override;
  bool canWrite(const Tessa::DataModel& model, int32_t width, int32_t height) const override;
  Tessa::ReadImageFileInterface* openForRead(const Tessa::FileSpecifier& file,
                                             Tessa::CompanionFileLocator* locator) const override;
  Tessa::ReadImageFileInterface* openForRead(const Tessa::FileSpecifier& file) const override;
  Tessa::WriteImageFileInterface* createWriter() const override;

  // Identification with the reason a variant is refused ("compression 1,
  // run-length, 8 bits"), for tools that explain their answer.
  Tessa::IdentifyResult identify(const Tessa::FileSpecifier& file, std::string& reason) const;
};

class TESSA_EXPORT BmpFormatCodecApiVersion : public Tessa::FormatCodecApiVersion {};
