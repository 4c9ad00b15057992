#pragma once

#include "tessa/tessa_export.h"

// The base interface every format codec implements, the identification
// answers, and the companion interfaces of stream-capable codecs.

#include <cstdint>

#include "tessa/session/string_buffer.h"

namespace Tessa {

class CompanionFileLocator;
class DataModel;
class DataStreamInterface;
class ReadImageFileInterface;
class WriteImageFileInterface;

enum IdentifyResult : int32_t {
  kReadable = 0,            // the codec reads this file
  kUnsupportedVariant = 1,  // the format is recognised, this variant is not
  kNotRecognized = 2,
  kTruncated = 3,  // recognised but shorter than its header says; still read
};

class TESSA_EXPORT ImageFormatCodec {
 public:
  enum Capability : int32_t { kCanRead = 0x01, kCanWrite = 0x10 };
  // supportsOption code: the codec reads from and writes to data streams.
  static constexpr int32_t kStreamOption = 6;

  virtual ~ImageFormatCodec();
  virtual void getVersion(int32_t& major, int32_t& minor, int32_t& build) const = 0;
  // (3, 0) for every codec of this library.
  virtual void getApiVersion(int32_t& major, int32_t& minor) const;
  virtual int32_t capabilities() const = 0;
  // Probes whether a new file can be created at the path; an existing file
  // answers false.
  virtual bool canCreateFile(const FileSpecifier& file) const = 0;
  // True when the format has no reliable signature; asked last.
  virtual bool hasWeakSignature() const = 0;
  virtual bool auxiliaryFlag1() const;
  virtual bool auxiliaryFlag2() const;
  virtual bool supportsOption(int32_t code) const = 0;
  virtual bool supportsProperty(int32_t propertyType, const StringBuffer& name) const = 0;
  virtual int32_t numVariantTexts() const = 0;
  virtual void variantText(int32_t index, StringBuffer& out) const = 0;
  virtual bool primaryText(StringBuffer& out) const = 0;
  virtual bool secondaryText(StringBuffer& out) const = 0;
  virtual bool creditsText(StringBuffer& out) const = 0;
  // Never raises: a file of another kind, an empty name, an unreadable or
  // short file all give kNotRecognized.
  virtual IdentifyResult identify(const FileSpecifier& file, CompanionFileLocator* locator) const = 0;
  virtual bool canWrite(const DataModel& model, int32_t width, int32_t height) const = 0;
  // The caller owns the read file.
  virtual ReadImageFileInterface* openForRead(const FileSpecifier& file,
                                              CompanionFileLocator* locator) const = 0;
  virtual ReadImageFileInterface* openForRead(const FileSpecifier& file) const = 0;
  // Null for codecs without a writer.
  virtual WriteImageFileInterface* createWriter() const;
  // Opens the file an open read file reads, again (without a locator).
  virtual ReadImageFileInterface* reopen(const ReadImageFileInterface& readFile) const;
};

// A second base of the codecs that read from and write to data streams
// (these answer true to supportsOption(6)). The read or write file owns
// nothing of the stream but closes it when destroyed.
class TESSA_EXPORT ImageFormatCodecStreamingInterface {
 public:
  virtual ~ImageFormatCodecStreamingInterface();
  virtual ReadImageFileInterface* openStreamForRead(DataStreamInterface* stream) const = 0;
  virtual WriteImageFileInterface* openStreamForWrite(DataStreamInterface* stream) const = 0;
};

// The API version of a codec module, for hosts that check a module before
// creating its codec.
class TESSA_EXPORT FormatCodecApiVersionInterface {
 public:
  virtual ~FormatCodecApiVersionInterface();
  virtual int32_t majorVersion() const = 0;
  virtual int32_t minorVersion() const = 0;
};

// The usual answer (3, 0); a codec's companion class may derive from it.
class TESSA_EXPORT FormatCodecApiVersion : public FormatCodecApiVersionInterface {
 public:
  int32_t majorVersion() const override;
  int32_t minorVersion() const override;
};

}  // namespace Tessa
