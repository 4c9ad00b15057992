/*
 * Declares a codec that recognises one picture format without decoding it and answers a few
 * capability questions, inheriting the remaining behaviour.
 */
#pragma once
// Macintosh pictures: identified by their frame and version opcode, not
// decoded.

#include "tessa/codecs/identify_only/identify_only_codec.h"

class PictFormatCodec : public TessaCodecs::IdentifyOnlyFormatCodec {
 public:
  PictFormatCodec();
  bool canCreateFile(const Tessa::FileSpecifier& file) const override;
  bool supportsOption(int32_t code) const override;
  bool supportsProperty(int32_t type, const Tessa::StringBuffer& name) const override;
  Tessa::IdentifyResult identify(const Tessa::FileSpecifier& file,
                                 Tessa::CompanionFileLocator* locator) const override;
};

// Adds nothing to the base; it just gives this codec a distinct type.
class PictFormatCodecApiVersion : public Tessa::FormatCodecApiVersion {};
