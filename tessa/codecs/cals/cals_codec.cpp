#include "tessa/codecs/cals/cals_codec.h"

#include <cstdlib>
#include <cstring>

#include "tessa/codec/codec_texts.h"
#include "tessa/codec/data_stream.h"
#include "tessa/codec/file_reader.h"
#include "tessa/codecs/targa/exclusive_probe.h"
#include "tessa/session/version_record.h"

using namespace Tessa;

namespace {
constexpr const char* kVersionRecord = ",3,0,1,1,0589,CalsFormatCodec,ST";
// The header is a sequence of 128-byte text records.
constexpr int64_t kRecordBytes = 128;
constexpr int64_t kRasterTypeRecordAt = 768;

bool recordStartsWith(const ImageFileReader& file, int64_t offset, const char* key, char* record) {
  if (!file.readAt(offset, record, kRecordBytes)) return false;
  return std::strncmp(record, key, std::strlen(key)) == 0;
}
}  // namespace

CalsReadFile::~CalsReadFile() {
  if (stream_) stream_->close();
}

void CalsFormatCodec::getVersion(int32_t& major, int32_t& minor, int32_t& build) const {
  codecVersionFromRecord(kVersionRecord, major, minor, build);
}
int32_t CalsFormatCodec::capabilities() const { return kCanRead | kCanWrite; }
bool CalsFormatCodec::canCreateFile(const FileSpecifier& file) const {
  return TessaCodecs::probeExclusiveCreate(file);
}
bool CalsFormatCodec::hasWeakSignature() const { return false; }
bool CalsFormatCodec::supportsOption(int32_t code) const { return code == 0 || code == kStreamOption; }
// Named CALS properties are not offered: nothing is decoded to fill them.
bool CalsFormatCodec::supportsProperty(int32_t type, const StringBuffer&) const {
  return type == 3 || type == 7;
}
int32_t CalsFormatCodec::numVariantTexts() const { return 6; }
void CalsFormatCodec::variantText(int32_t index, StringBuffer& out) const {
  int32_t id = 1100;
  if (index >= 1 && index <= 4) id = 1100 + index;
  if (index == 5) id = 1118;
  loadCodecText(id, out);
}
bool CalsFormatCodec::primaryText(StringBuffer& out) const { return loadCodecText(1105, out); }
bool CalsFormatCodec::secondaryText(StringBuffer& out) const { return loadCodecText(1116, out); }
bool CalsFormatCodec::creditsText(StringBuffer& out) const { return loadCodecText(1117, out); }

IdentifyResult CalsFormatCodec::identify(const FileSpecifier& file, CompanionFileLocator*) const {
  ImageFileReader reader;
  if (!reader.open(file)) return kNotRecognized;
  char record[kRecordBytes + 1] = {};
  if (!recordStartsWith(reader, 0, "srcdocid:", record) &&
      !recordStartsWith(reader, kRecordBytes, "dstdocid:", record))
    return kNotRecognized;
  if (!recordStartsWith(reader, kRasterTypeRecordAt, "rtype:", record)) return kNotRecognized;
  record[kRecordBytes] = '\0';  // strtol stops inside the record
  const long type = std::strtol(record + 6, nullptr, 10);
  return type == 1 ? kReadable : kUnsupportedVariant;
}

bool CalsFormatCodec::canWrite(const DataModel&, int32_t, int32_t) const { return false; }

ReadImageFileInterface* CalsFormatCodec::openForRead(const FileSpecifier& file,
                                                     CompanionFileLocator*) const {
  return openForRead(file);
}
ReadImageFileInterface* CalsFormatCodec::openForRead(const FileSpecifier& file) const {
  return new CalsReadFile(const_cast<CalsFormatCodec*>(this), file);
}
ReadImageFileInterface* CalsFormatCodec::openStreamForRead(DataStreamInterface* stream) const {
  return new CalsReadFile(const_cast<CalsFormatCodec*>(this), stream);
}
WriteImageFileInterface* CalsFormatCodec::openStreamForWrite(DataStreamInterface*) const {
  return nullptr;
}
