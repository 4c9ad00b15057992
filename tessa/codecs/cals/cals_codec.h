#pragma once
// CALS raster files: identified by their header records, not decoded. A
// read file on one may come from a file or a stream.

#include "tessa/codecs/identify_only/identify_only_codec.h"

class CalsFormatCodec : public TessaCodecs::IdentifyOnlyFormatCodec,
                        public Tessa::ImageFormatCodecStreamingInterface {
 public:
  CalsFormatCodec();
  int32_t capabilities() const override;
  bool canCreateFile(const Tessa::FileSpecifier& file) const override;
  bool supportsOption(int32_t code) const override;
  bool supportsProperty(int32_t type, const Tessa::StringBuffer& name) const override;
  Tessa::IdentifyResult identify(const Tessa::FileSpecifier& file,
                                 Tessa::CompanionFileLocator* locator) const override;
  // Streams are accepted for reading (closed when the read file goes) and
  // refused for writing: there is no writer.
  Tessa::ReadImageFileInterface* openStreamForRead(Tessa::DataStreamInterface* stream) const override;
  Tessa::WriteImageFileInterface* openStreamForWrite(Tessa::DataStreamInterface* stream) const override;
};

class CalsFormatCodecApiVersion : public Tessa::FormatCodecApiVersion {};
