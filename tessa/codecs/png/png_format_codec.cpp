/*
 * Answers the questions asked of the PNG codec, recognises PNG files, and creates the reader and
 * writer objects that do the real work. Identification looks at the raw leading bytes first and
 * then lets libpng read the file up to its image data. Readers and writers are allocated with new
 * and handed out as raw pointers, and the codec keeps no record of them.
 */
#include "tessa/codecs/png/png_format_codec.h"

#include "tessa/codec/codec_texts.h"
#include "tessa/codecs/png/png_file_source.h"
#include "tessa/codecs/png/png_library.h"
#include "tessa/codecs/png/png_properties.h"
#include "tessa/codecs/png/png_read_file.h"
#include "tessa/codecs/png/png_write_file.h"
#include "tessa/model/data_model.h"
#include "tessa/session/version_record.h"
#include "zelplatform/files.h"
#include "zelplatform/runtime_files.h"

namespace Tessa {

namespace {

constexpr const char* kVersionRecord = ",1,6,1,1,0589,PngFormatCodec,ST";

// Signature, then the IHDR chunk: length, type, 13 bytes of fields.
constexpr int64_t kSignatureBytes = 8;
constexpr int64_t kHeadBytes = 8 + 8 + 13;

// The compression and filter methods of an IHDR that directly follows
// the signature. libpng 1.6 refuses methods other than 0 as damage, while
// they mark a variant of the format this codec does not read.
bool namesUnknownMethod(const uint8_t* head) {
  // The caller must have filled all 29 bytes of head. The chunk type follows the 8-byte signature
  // and the 4-byte length, so it starts at 12.
  const uint8_t* type = head + 12;
  if (type[0] != 'I' || type[1] != 'H' || type[2] != 'D' || type[3] != 'R') return false;
  // The IHDR fields start at 16. Width and height take 8 bytes, then depth and colour type one
  // each, which puts compression at 10 and filter at 11.
  const uint8_t compression = head[16 + 10];
  const uint8_t filter = head[16 + 11];
  return compression != 0 || filter != 0;
}

}  // namespace

void PngFormatCodec::getVersion(int32_t& major, int32_t& minor, int32_t& build) const {
  codecVersionFromRecord(kVersionRecord, major, minor, build);
}

int32_t PngFormatCodec::capabilities() const { return kCanRead | kCanWrite; }

// The test creates the file for real, then closes and removes it. The removal is reached just
// after a successful creation, so a failed attempt deletes nothing.
bool PngFormatCodec::canCreateFile(const FileSpecifier& file) const {
  if (!file.isUsableLocalPath()) return false;
  int handle = zelplatform::createFileExclusive(file.path());
  if (handle < 0) return false;
  zelplatform::closeFile(handle);
  zelplatform::removeFile(file.path());
  return true;
}

bool PngFormatCodec::hasWeakSignature() const { return false; }

bool PngFormatCodec::supportsOption(int32_t code) const { return code == 0 || code == kStreamOption; }

bool PngFormatCodec::supportsProperty(int32_t type, const StringBuffer& name) const {
  switch (type) {
    case kPropertyNamed:
      // Empty names are refused here, and known texts that come back empty are passed over below,
      // so a text that failed to load cannot match.
      if (name.isEmpty()) return false;
      for (int32_t i = 0; i < kPngCustomPropertyCount; ++i) {
        StringBuffer known = pngText(pngCustomPropertyTextId(i));
        if (!known.isEmpty() && textEquals(known, name)) return true;
      }
      return false;
    case kPropertyDensity:
    case kPropertyTransparency:
    case kPropertyCorrelation:
    case kPropertyColor:
      return true;
    default:
      return false;
  }
}

int32_t PngFormatCodec::numVariantTexts() const { return 1; }

// The index is ignored because there is one variant text.
void PngFormatCodec::variantText(int32_t, StringBuffer& out) const {
  loadCodecText(PngTextId::kVariant, out);
}

bool PngFormatCodec::primaryText(StringBuffer& out) const {
  return loadCodecText(PngTextId::kPrimary, out);
}

bool PngFormatCodec::secondaryText(StringBuffer& out) const {
  return loadCodecText(PngTextId::kSecondary, out);
}

bool PngFormatCodec::creditsText(StringBuffer& out) const {
  out = StringBuffer::fromText(PngLibrary::banner());
  return !out.isEmpty();
}

IdentifyResult PngFormatCodec::identify(const FileSpecifier& file, CompanionFileLocator*) const {
  PngFileSource source;
  if (!source.open(file)) return kNotRecognized;
  uint8_t head[kHeadBytes] = {};
  // The signature is read on its own first, so a file shorter than the full 29 bytes is still
  // judged by its first 8.
  if (!source.reader().readAt(0, head, kSignatureBytes) ||
      !PngLibrary::isSignature(head, kSignatureBytes))
    return kNotRecognized;
  // This has to run before the decoder, where libpng would fail on such a method and the file
  // would be reported as not recognised. If the file is too short for this read, the decoder
  // decides.
  if (source.reader().readAt(0, head, kHeadBytes) && namesUnknownMethod(head))
    return kUnsupportedVariant;

  // readAt does not move the source's own position, so the signature is skipped explicitly. The
  // count must match the one given to readInfo, or libpng would start at the wrong byte.
  source.skip(kSignatureBytes);
  PngLibrary::Decoder decoder(source);
  if (!decoder.readInfo(static_cast<int>(kSignatureBytes))) return kNotRecognized;
  PngLibrary::Header h = decoder.header();
  if (h.filter != 0 || h.compression != 0) return kUnsupportedVariant;
  return kReadable;
}

bool PngFormatCodec::canWrite(const DataModel& model, int32_t width, int32_t height) const {
  return width > 0 && height > 0 && model.colourKind() != kColourNone;
}

ReadImageFileInterface* PngFormatCodec::openForRead(const FileSpecifier& file,
                                                    CompanionFileLocator* locator) const {
  return new PngReadFile(this, file, locator);
}

ReadImageFileInterface* PngFormatCodec::openForRead(const FileSpecifier& file) const {
  return openForRead(file, nullptr);
}

WriteImageFileInterface* PngFormatCodec::createWriter() const { return new PngWriteFile(this); }

ReadImageFileInterface* PngFormatCodec::openStreamForRead(DataStreamInterface* stream) const {
  return new PngReadFile(this, stream);
}

WriteImageFileInterface* PngFormatCodec::openStreamForWrite(DataStreamInterface* stream) const {
  return new PngWriteFile(this, stream);
}

bool PngFormatCodec::isCustomPropertyIndex(int32_t index) const {
  return index >= 0 && index < kPngCustomPropertyCount;
}

bool PngFormatCodec::customPropertyName(int32_t index, StringBuffer& out) const {
  // A bad index still sets out to empty text, so the caller is not left with an old name.
  if (!isCustomPropertyIndex(index)) {
    out = StringBuffer::fromText("");
    return false;
  }
  return loadCodecText(pngCustomPropertyTextId(index), out);
}

}  // namespace Tessa
