/*
 * Answers questions about the GIF format from constants and text ids, checks a file's signature,
 * and hands a file to be read to a new GifReadFile. The check looks at six bytes only, so a file
 * accepted by identify can still yield a read file with no frames, for example when it ends before
 * an image. The class adds no fields, so no call depends on an earlier one.
 */
#include "tessa/codecs/gif/gif_codec.h"

#include <cstring>

#include "tessa/codec/codec_texts.h"
#include "tessa/codec/file_reader.h"
#include "tessa/codec/property.h"
#include "tessa/codecs/gif/gif_read.h"
#include "tessa/session/version_record.h"

using namespace Tessa;

namespace {
constexpr const char* kVersionRecord = ",3,0,1,0,0589,GifFormatCodec,ST";
}  // namespace

void GifFormatCodec::getVersion(int32_t& major, int32_t& minor, int32_t& build) const {
  codecVersionFromRecord(kVersionRecord, major, minor, build);
}
int32_t GifFormatCodec::capabilities() const { return kCanRead; }
bool GifFormatCodec::canCreateFile(const FileSpecifier&) const { return false; }
bool GifFormatCodec::hasWeakSignature() const { return false; }
bool GifFormatCodec::supportsOption(int32_t code) const { return code == 0; }
bool GifFormatCodec::supportsProperty(int32_t type, const StringBuffer&) const {
  return type == kPropertyCorrelation;
}
int32_t GifFormatCodec::numVariantTexts() const { return 1; }
// The index is ignored because there is just one variant text.
void GifFormatCodec::variantText(int32_t, StringBuffer& out) const { loadCodecText(5103, out); }
bool GifFormatCodec::primaryText(StringBuffer& out) const { return loadCodecText(5100, out); }
bool GifFormatCodec::secondaryText(StringBuffer& out) const { return loadCodecText(5101, out); }
bool GifFormatCodec::creditsText(StringBuffer& out) const { return loadCodecText(5102, out); }

IdentifyResult GifFormatCodec::identify(const FileSpecifier& file, CompanionFileLocator*) const {
  ImageFileReader reader;
  char signature[6];
  // A file that does not open, or is too short to supply six bytes, ends here.
  if (!reader.open(file) || !reader.readAt(0, signature, sizeof signature)) return kNotRecognized;
  // The signature array has no terminating zero, so the comparison is by length and not as a
  // string.
  const bool gif = std::memcmp(signature, "GIF87a", 6) == 0 || std::memcmp(signature, "GIF89a", 6) == 0;
  return gif ? kReadable : kNotRecognized;
}

bool GifFormatCodec::canWrite(const DataModel&, int32_t, int32_t) const { return false; }

ReadImageFileInterface* GifFormatCodec::openForRead(const FileSpecifier& file,
                                                    CompanionFileLocator* locator) const {
  // The read file keeps a non-const codec pointer while this method is const, hence the cast.
  return new GifReadFile(const_cast<GifFormatCodec*>(this), file, locator);
}
ReadImageFileInterface* GifFormatCodec::openForRead(const FileSpecifier& file) const {
  return openForRead(file, nullptr);
}
