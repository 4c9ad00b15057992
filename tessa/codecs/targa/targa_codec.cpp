/*
 * Connects Targa reading and writing to the codec interface. Identification opens the file, parses
 * its layout and judges that layout, while the reader and writer objects do the actual image work.
 * The codec keeps no state of its own between calls, and its descriptive texts are loaded by
 * number.
 */
#include "tessa/codecs/targa/targa_codec.h"

#include "tessa/codec/codec_texts.h"
#include "tessa/codec/file_reader.h"
#include "tessa/codec/file_writer.h"
#include "tessa/codec/property.h"
#include "tessa/codecs/targa/targa_header.h"
#include "tessa/codecs/targa/targa_read.h"
#include "tessa/codecs/targa/targa_write.h"
#include "tessa/model/data_model.h"
#include "tessa/session/version_record.h"

using namespace Tessa;

namespace {
constexpr const char* kVersionRecord = ",3,0,1,0,0589,TargaFormatCodec,ST";
// Inclusive: a side of 65534 is accepted, 65535 is not.
constexpr int32_t kMaxWriteSide = 65534;
}  // namespace

void TargaFormatCodec::getVersion(int32_t& major, int32_t& minor, int32_t& build) const {
  codecVersionFromRecord(kVersionRecord, major, minor, build);
}
int32_t TargaFormatCodec::capabilities() const { return kCanRead | kCanWrite; }
bool TargaFormatCodec::canCreateFile(const FileSpecifier& file) const {
  return canCreateImageFile(file);
}
// Targa headers carry no magic number, so a match rests on whether the fields make sense.
bool TargaFormatCodec::hasWeakSignature() const { return true; }
bool TargaFormatCodec::supportsOption(int32_t code) const { return code == 0; }
bool TargaFormatCodec::supportsProperty(int32_t type, const StringBuffer&) const {
  return type == kPropertyCorrelation;
}
int32_t TargaFormatCodec::numVariantTexts() const { return 1; }
// The index is ignored because there is just one variant.
void TargaFormatCodec::variantText(int32_t, StringBuffer& out) const { loadCodecText(13103, out); }
bool TargaFormatCodec::primaryText(StringBuffer& out) const { return loadCodecText(13100, out); }
bool TargaFormatCodec::secondaryText(StringBuffer& out) const { return loadCodecText(13101, out); }
bool TargaFormatCodec::creditsText(StringBuffer& out) const { return loadCodecText(13102, out); }

IdentifyResult TargaFormatCodec::identify(const FileSpecifier& file, CompanionFileLocator*) const {
  ImageFileReader reader;
  TessaCodecs::TargaLayout layout;
  // The order matters: the layout is read only from a reader that opened. Either failure means not
  // recognized.
  if (!reader.open(file) || !TessaCodecs::readTargaLayout(reader, layout)) return kNotRecognized;
  // The cast relies on identifyTargaLayout returning the numeric values of IdentifyResult, so the
  // two must change together.
  return static_cast<IdentifyResult>(TessaCodecs::identifyTargaLayout(layout));
}

// The size is tested before the model, and both sides must be at least 1. Bitonal models are
// refused, as is any data type other than the two named.
bool TargaFormatCodec::canWrite(const DataModel& model, int32_t width, int32_t height) const {
  if (width < 1 || width > kMaxWriteSide || height < 1 || height > kMaxWriteSide) return false;
  const int32_t kind = model.colourKind();
  if (kind != kColourRgb && kind != kColourPalette && kind != kColourGray) return false;
  return model.dataType() == kDataType8Bit || model.dataType() == kDataType32Bit;
}

ReadImageFileInterface* TargaFormatCodec::openForRead(const FileSpecifier& file,
                                                      CompanionFileLocator* locator) const {
  // Returns a new object without identifying the file first. The const_cast is needed because the
  // reader takes a non-const codec.
  return new TargaReadFile(const_cast<TargaFormatCodec*>(this), file, locator);
}
ReadImageFileInterface* TargaFormatCodec::openForRead(const FileSpecifier& file) const {
  // Same path as above, with no locator for companion files.
  return openForRead(file, nullptr);
}
WriteImageFileInterface* TargaFormatCodec::createWriter() const {
  return new TargaWriteFile(const_cast<TargaFormatCodec*>(this));
}
