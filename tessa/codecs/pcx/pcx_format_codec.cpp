/*
 * Describes the PCX format to the codec framework and creates the objects that read and write it.
 * Identification opens the file and leaves the verdict to readPcxHeader, the same check a frame
 * must pass before it opens. The codec keeps no state between calls; readers and writers get a
 * pointer to it, so it has to outlive them.
 */
#include "tessa/codecs/pcx/pcx_format_codec.h"

#include "tessa/codec/codec_texts.h"
#include "tessa/codec/file_reader.h"
#include "tessa/codec/file_writer.h"
#include "tessa/codec/property.h"
#include "tessa/codecs/pcx/pcx_header.h"
#include "tessa/codecs/pcx/pcx_read_file.h"
#include "tessa/codecs/pcx/pcx_writer.h"
#include "tessa/session/version_record.h"

using namespace Tessa;

namespace {
const char kVersionRecord[] = ",3,0,1,0,0589,PcxFormatCodec,ST";
}  // namespace

void PcxFormatCodec::getVersion(int32_t& major, int32_t& minor, int32_t& build) const {
  codecVersionFromRecord(kVersionRecord, major, minor, build);
}

int32_t PcxFormatCodec::capabilities() const { return kCanRead | kCanWrite; }

bool PcxFormatCodec::canCreateFile(const FileSpecifier& file) const { return canCreateImageFile(file); }

bool PcxFormatCodec::hasWeakSignature() const { return false; }

bool PcxFormatCodec::supportsOption(int32_t code) const { return code == 0; }

// The name is ignored; the type alone decides.
bool PcxFormatCodec::supportsProperty(int32_t propertyType, const StringBuffer&) const {
  return propertyType == kPropertyCorrelation;
}

int32_t PcxFormatCodec::numVariantTexts() const { return 1; }

// The index is ignored, since there is only one variant.
void PcxFormatCodec::variantText(int32_t, StringBuffer& out) const { loadCodecText(8100, out); }

bool PcxFormatCodec::primaryText(StringBuffer& out) const { return loadCodecText(8101, out); }
bool PcxFormatCodec::secondaryText(StringBuffer& out) const { return loadCodecText(8102, out); }

// The text is overwritten even though the result is false, so no earlier content stays in it.
bool PcxFormatCodec::creditsText(StringBuffer& out) const {
  out = StringBuffer::fromText("");
  return false;
}

// When the file cannot be opened, the reason is left as the caller passed it; otherwise it is
// replaced, whatever the result.
IdentifyResult PcxFormatCodec::identify(const FileSpecifier& file, std::string& reason) const {
  ImageFileReader reader;
  if (!reader.open(file)) return kNotRecognized;
  PcxHeader header;
  PcxHeaderCheck check = readPcxHeader(reader, header);
  reason = check.reason;
  return check.result;
}

// Companion files play no part in recognition, so the locator is not used.
IdentifyResult PcxFormatCodec::identify(const FileSpecifier& file, CompanionFileLocator*) const {
  std::string reason;
  return identify(file, reason);
}

bool PcxFormatCodec::canWrite(const DataModel& model, int32_t width, int32_t height) const {
  return pcxCanWrite(model, width, height);
}

// The caller owns the returned reader. The header is not checked here but when a frame is opened.
ReadImageFileInterface* PcxFormatCodec::openForRead(const FileSpecifier& file,
                                                    CompanionFileLocator* locator) const {
  return new PcxReadFile(this, file, locator);
}

ReadImageFileInterface* PcxFormatCodec::openForRead(const FileSpecifier& file) const {
  return new PcxReadFile(this, file);
}

WriteImageFileInterface* PcxFormatCodec::createWriter() const { return new PcxWriteFile(this); }
