/*
 * Answers the library's questions about the JPEG codec and creates the objects that do the reading
 * and writing. Identification looks at the leading bytes, and canWrite checks size and pixel
 * layout without touching a file. The decode limits are set at construction and passed to each
 * read file, whether it works on a file or a stream; write files do not get them. Every open or
 * create call returns a new object that points back to this codec, so the codec must outlive it.
 */
#include "tessa/codecs/jfif/jfif_codec.h"


#include "tessa/codec/codec_texts.h"
#include "tessa/codec/file_reader.h"
#include "tessa/codec/file_writer.h"
#include "tessa/codecs/jfif/jfif_properties.h"
#include "tessa/codecs/jfif/jfif_read_file.h"
#include "tessa/codecs/jfif/jfif_writer.h"
#include "tessa/model/data_model.h"
#include "tessa/session/version_record.h"

namespace Tessa {

namespace {

constexpr const char* kVersionRecord = ",3,0,1,1,0589,JfifFormatCodec,ST";

// Changes just the memory bound; the other limits keep the defaults of JfifDecodeLimits.
JfifDecodeLimits defaultLimits() {
  JfifDecodeLimits limits;
  limits.maxMemoryBytes = kMaxAllocationBytes;
  return limits;
}

}  // namespace

JfifFormatCodec::JfifFormatCodec() : limits_(defaultLimits()) {}

JfifFormatCodec::JfifFormatCodec(const JfifDecodeLimits& limits) : limits_(limits) {}

void JfifFormatCodec::getVersion(int32_t& major, int32_t& minor, int32_t& build) const {
  codecVersionFromRecord(kVersionRecord, major, minor, build);
}

int32_t JfifFormatCodec::capabilities() const { return kCanRead | kCanWrite; }

bool JfifFormatCodec::canCreateFile(const FileSpecifier& file) const {
  // Unusable paths are turned down before canCreateImageFile is asked.
  if (!file.isUsableLocalPath()) return false;
  return canCreateImageFile(file);
}

bool JfifFormatCodec::hasWeakSignature() const { return false; }

bool JfifFormatCodec::supportsOption(int32_t code) const {
  return code == 1 || code == kStreamOption;
}

bool JfifFormatCodec::supportsProperty(int32_t propertyType, const StringBuffer& name) const {
  // The comment is the one property accepted here, although customPropertyName also names the
  // progressive one.
  return propertyType == kPropertyNamed && textEquals(name, jfifText(kJfifTextComment));
}

int32_t JfifFormatCodec::numVariantTexts() const { return 1; }

// The index is ignored: with a single variant, any index gets the same text.
void JfifFormatCodec::variantText(int32_t, StringBuffer& out) const {
  loadCodecText(kJfifTextVariant, out);
}

bool JfifFormatCodec::primaryText(StringBuffer& out) const {
  return loadCodecText(kJfifTextFormat, out);
}

bool JfifFormatCodec::secondaryText(StringBuffer& out) const {
  return loadCodecText(kJfifTextShortName, out);
}

bool JfifFormatCodec::creditsText(StringBuffer& out) const {
  return loadCodecText(kJfifTextCredits, out);
}

bool JfifFormatCodec::customPropertyName(int32_t index, StringBuffer& out) const {
  if (index == 0) return loadCodecText(kJfifTextComment, out);
  if (index == 1) return loadCodecText(kJfifTextProgressive, out);
  return false;
}

IdentifyResult JfifFormatCodec::identify(const FileSpecifier& file, CompanionFileLocator*) const {
  ImageFileReader reader;
  uint8_t b[4];
  // Four bytes must be readable though three are compared, so a file of just FF D8 FF is not
  // recognised.
  if (!reader.open(file) || !reader.readAt(0, b, 4)) return kNotRecognized;
  // FF D8 is the start-of-image marker, and the next FF opens the marker that follows it.
  return (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) ? kReadable : kNotRecognized;
}

bool JfifFormatCodec::canWrite(const DataModel& model, int32_t width, int32_t height) const {
  // The upper bound is one below the largest int32_t, so width + 1 or height + 1 still fits.
  if (width < 1 || width > 2147483646 || height < 1 || height > 2147483646) return false;
  // Colour must sit in 32-bit pixels, with 24 or 32 bits in use; RGB packed in 24-bit pixels is
  // refused. Gray must be 8 bits throughout, and palette images fall through to false.
  if (model.colourKind() == kColourRgb)
    return model.dataType() == kDataType32Bit && (model.bitsUsed() == 24 || model.bitsUsed() == 32);
  if (model.colourKind() == kColourGray)
    return model.dataType() == kDataType8Bit && model.bitsUsed() == 8;
  return false;
}

ReadImageFileInterface* JfifFormatCodec::openForRead(const FileSpecifier& file,
                                                     CompanionFileLocator* locator) const {
  // The methods are const but the file objects take a non-const codec, hence the cast here and
  // below.
  return new JfifReadFile(const_cast<JfifFormatCodec*>(this), file, limits_, locator);
}

ReadImageFileInterface* JfifFormatCodec::openForRead(const FileSpecifier& file) const {
  // Without a locator the file is opened the same way, with null passed on.
  return openForRead(file, nullptr);
}

WriteImageFileInterface* JfifFormatCodec::createWriter() const {
  return new JfifWriteFile(const_cast<JfifFormatCodec*>(this));
}

ReadImageFileInterface* JfifFormatCodec::openStreamForRead(DataStreamInterface* stream) const {
  // A stream has no file name to find companions by, so no locator is involved.
  return new JfifReadFile(const_cast<JfifFormatCodec*>(this), stream, limits_);
}

WriteImageFileInterface* JfifFormatCodec::openStreamForWrite(DataStreamInterface* stream) const {
  return new JfifWriteFile(const_cast<JfifFormatCodec*>(this), stream);
}

}  // namespace Tessa
