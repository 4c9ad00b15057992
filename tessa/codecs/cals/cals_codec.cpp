/*
 * Recognizes a raster file by the text records of its header and reports whether its type counts
 * as readable. identify opens the file, looks for one of two opening records, then for the type
 * record at a fixed place. No pixels are decoded here: opening for read wraps the stream in a
 * FramelessReadFile, and opening for write gives null.
 */
#include "tessa/codecs/cals/cals_codec.h"

#include <cstdlib>
#include <cstring>

#include "tessa/codec/file_reader.h"
#include "tessa/codec/property.h"
#include "tessa/codec/file_writer.h"

using namespace Tessa;

namespace {
constexpr const char* kVersionRecord = ",3,0,1,1,0589,CalsFormatCodec,ST";
// The header is a sequence of 128-byte text records.
constexpr int64_t kRecordBytes = 128;
// The seventh record: 6 x 128 = 768.
constexpr int64_t kRasterTypeRecordAt = 768;

// Leaves the record in the caller's buffer, which must hold 128 bytes, and adds no terminator. A
// failed read counts as no match.
bool recordStartsWith(const ImageFileReader& file, int64_t offset, const char* key, char* record) {
  if (!file.readAt(offset, record, kRecordBytes)) return false;
  return std::strncmp(record, key, std::strlen(key)) == 0;
}
}  // namespace

CalsFormatCodec::CalsFormatCodec()
    : IdentifyOnlyFormatCodec(kVersionRecord,
                              {{1100, 1101, 1102, 1103, 1104, 1118}, 1105, 1116, 1117}) {}

int32_t CalsFormatCodec::capabilities() const { return kCanRead | kCanWrite; }
bool CalsFormatCodec::canCreateFile(const FileSpecifier& file) const {
  return canCreateImageFile(file);
}
bool CalsFormatCodec::supportsOption(int32_t code) const { return code == 0 || code == kStreamOption; }
// Named CALS properties are not offered: nothing is decoded to fill them.
bool CalsFormatCodec::supportsProperty(int32_t type, const StringBuffer& name) const {
  // The named properties are the records of the header.
  static const std::vector<const char*> kNames = {"srcdocid", "dstdocid", "txtfilid", "figid",
                                                  "srcgph",   "doccls",   "rtype",    "rorient",
                                                  "rpelcnt",  "rdensty",  "notes"};
  if (type == kPropertyNamed) return isNamedProperty(name, kNames);
  return type == kPropertyDensity || type == kPropertyCorrelation;
}

IdentifyResult CalsFormatCodec::identify(const FileSpecifier& file, CompanionFileLocator*) const {
  ImageFileReader reader;
  if (!reader.open(file)) return kNotRecognized;
  char record[kRecordBytes + 1] = {};
  // Either record is enough, srcdocid: at offset 0 or dstdocid: at 128. The buffer is reused, and
  // the type record read next overwrites it.
  if (!recordStartsWith(reader, 0, "srcdocid:", record) &&
      !recordStartsWith(reader, kRecordBytes, "dstdocid:", record))
    return kNotRecognized;
  if (!recordStartsWith(reader, kRasterTypeRecordAt, "rtype:", record)) return kNotRecognized;
  record[kRecordBytes] = '\0';  // strtol stops inside the record
  // Starts after the 6 characters of rtype: and skips blanks. A value of 1 is readable; 2, or text
  // without a number, which gives 0, is an unsupported variant.
  const long type = std::strtol(record + 6, nullptr, 10);
  return type == 1 ? kReadable : kUnsupportedVariant;
}

ReadImageFileInterface* CalsFormatCodec::openStreamForRead(DataStreamInterface* stream) const {
  return new TessaCodecs::FramelessReadFile(const_cast<CalsFormatCodec*>(this), stream);
}
WriteImageFileInterface* CalsFormatCodec::openStreamForWrite(DataStreamInterface*) const {
  return nullptr;
}
