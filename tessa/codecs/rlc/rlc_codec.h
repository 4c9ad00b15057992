/*
 * Declares a codec that overrides identification and a few capability queries, and inherits the
 * rest of its behaviour from the identify-only base.
 */
#pragma once
// Run-length coded raster files: identified by their raster-edit
// trailer, not decoded.

#include "tessa/codecs/identify_only/identify_only_codec.h"

class RlcFormatCodec : public TessaCodecs::IdentifyOnlyFormatCodec {
 public:
  RlcFormatCodec();
  bool canCreateFile(const Tessa::FileSpecifier& file) const override;
  bool auxiliaryFlag1() const override;
  bool supportsOption(int32_t code) const override;
  bool supportsProperty(int32_t type, const Tessa::StringBuffer& name) const override;
  Tessa::IdentifyResult identify(const Tessa::FileSpecifier& file,
                                 Tessa::CompanionFileLocator* locator) const override;
};

// Adds nothing to its base; it only gives this codec a distinct type.
class RlcFormatCodecApiVersion : public Tessa::FormatCodecApiVersion {};
