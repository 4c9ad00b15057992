/*
 * Answers the codec queries for bitmap files and hands the real work to helpers: readBmpHeader
 * decides identification, bmpCanWrite decides what can be written, and BmpReadFile and
 * BmpWriteFile do the reading and writing. The methods keep nothing between calls. An opened read
 * file holds a pointer back to the codec, which must therefore outlive it.
 */
#include "tessa/codecs/bmp/bmp_format_codec.h"

#include "tessa/codec/codec_texts.h"
#include "tessa/codec/file_reader.h"
#include "tessa/codec/property.h"
#include "tessa/codecs/bmp/bmp_header.h"
#include "tessa/codecs/bmp/bmp_read_file.h"
#include "tessa/codecs/bmp/bmp_writer.h"
#include "tessa/session/version_record.h"

using namespace Tessa;

namespace {
const char kVersionRecord[] = ",3,0,1,0,0589,BmpFormatCodec,ST";
}  // namespace

void BmpFormatCodec::getVersion(int32_t& major, int32_t& minor, int32_t& build) const {
  codecVersionFromRecord(kVersionRecord, major, minor, build);
}

int32_t BmpFormatCodec::capabilities() const { return kCanRead | kCanWrite; }

bool BmpFormatCodec::canCreateFile(const FileSpecifier& file) const { return canCreateImageFile(file); }

bool BmpFormatCodec::hasWeakSignature() const { return false; }

bool BmpFormatCodec::supportsOption(int32_t code) const { return code == 0; }

bool BmpFormatCodec::supportsProperty(int32_t propertyType, const StringBuffer&) const {
  return propertyType == kPropertyDensity || propertyType == kPropertyCorrelation;
}

int32_t BmpFormatCodec::numVariantTexts() const { return 3; }

void BmpFormatCodec::variantText(int32_t index, StringBuffer& out) const {
  // Index 0 and an index out of range, such as 3 or -1, both give text 101, so no index is refused
  // here.
  loadCodecText(index == 1 ? 102 : index == 2 ? 103 : 101, out);
}

bool BmpFormatCodec::primaryText(StringBuffer& out) const { return loadCodecText(104, out); }
bool BmpFormatCodec::secondaryText(StringBuffer& out) const { return loadCodecText(105, out); }

bool BmpFormatCodec::creditsText(StringBuffer& out) const {
  out = StringBuffer::fromText("");
  return false;
}

// When the file cannot be opened, `reason` keeps what the caller had in it; otherwise it is
// overwritten with the result of the header check.
IdentifyResult BmpFormatCodec::identify(const FileSpecifier& file, std::string& reason) const {
  ImageFileReader reader;
  if (!reader.open(file)) return kNotRecognized;
  BmpHeader header;
  BmpHeaderCheck check = readBmpHeader(reader, header);
  reason = check.reason;
  return check.result;
}

IdentifyResult BmpFormatCodec::identify(const FileSpecifier& file, CompanionFileLocator*) const {
  std::string reason;
  return identify(file, reason);
}

bool BmpFormatCodec::canWrite(const DataModel& model, int32_t width, int32_t height) const {
  return bmpCanWrite(model, width, height);
}

ReadImageFileInterface* BmpFormatCodec::openForRead(const FileSpecifier& file,
                                                    CompanionFileLocator* locator) const {
  // A file that cannot be opened is not signalled here: the caller still gets an object, whose
  // numFrames() is 0 and whose openFrame() gives null.
  return new BmpReadFile(this, file, locator);
}

ReadImageFileInterface* BmpFormatCodec::openForRead(const FileSpecifier& file) const {
  return new BmpReadFile(this, file);
}

WriteImageFileInterface* BmpFormatCodec::createWriter() const { return new BmpWriteFile(this); }
