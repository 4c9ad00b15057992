/*
 * Declares the codec that adds a trailer check and a few fixed answers to the identify-only base,
 * whose constructor is protected and so needs a derived class like this one.
 */
#pragma once
// Group 4 raster files: identified by their raster-edit trailer, not
// decoded.

#include "tessa/codecs/identify_only/identify_only_codec.h"

class Ig4FormatCodec : public TessaCodecs::IdentifyOnlyFormatCodec {
 public:
  Ig4FormatCodec();
  bool canCreateFile(const Tessa::FileSpecifier& file) const override;
  bool supportsOption(int32_t code) const override;
  bool supportsProperty(int32_t type, const Tessa::StringBuffer& name) const override;
  Tessa::IdentifyResult identify(const Tessa::FileSpecifier& file,
                                 Tessa::CompanionFileLocator* locator) const override;
};

class Ig4FormatCodecApiVersion : public Tessa::FormatCodecApiVersion {};
