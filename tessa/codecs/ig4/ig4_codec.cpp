#include "tessa/codecs/ig4/ig4_codec.h"

#include "tessa/codec/codec_texts.h"
#include "tessa/codec/file_reader.h"
#include "tessa/codecs/ig4/raster_edit_trailer.h"
#include "tessa/session/version_record.h"

using namespace Tessa;

namespace {
constexpr const char* kVersionRecord = ",3,0,1,0,0589,Ig4FormatCodec,ST";
}  // namespace

void Ig4FormatCodec::getVersion(int32_t& major, int32_t& minor, int32_t& build) const {
  codecVersionFromRecord(kVersionRecord, major, minor, build);
}
int32_t Ig4FormatCodec::capabilities() const { return kCanRead; }
bool Ig4FormatCodec::canCreateFile(const FileSpecifier&) const { return false; }
bool Ig4FormatCodec::hasWeakSignature() const { return false; }
bool Ig4FormatCodec::supportsOption(int32_t code) const { return code == 0; }
// Named properties are not offered: nothing is decoded to fill them.
bool Ig4FormatCodec::supportsProperty(int32_t type, const StringBuffer&) const { return type == 7; }
int32_t Ig4FormatCodec::numVariantTexts() const { return 1; }
void Ig4FormatCodec::variantText(int32_t, StringBuffer& out) const { loadCodecText(6103, out); }
bool Ig4FormatCodec::primaryText(StringBuffer& out) const { return loadCodecText(6100, out); }
bool Ig4FormatCodec::secondaryText(StringBuffer& out) const { return loadCodecText(6101, out); }
bool Ig4FormatCodec::creditsText(StringBuffer& out) const { return loadCodecText(6102, out); }

IdentifyResult Ig4FormatCodec::identify(const FileSpecifier& file, CompanionFileLocator*) const {
  ImageFileReader reader;
  if (!reader.open(file)) return kNotRecognized;
  return TessaCodecs::hasRasterEditTrailer(reader, TessaCodecs::kRasterEditIg4) ? kReadable : kNotRecognized;
}

bool Ig4FormatCodec::canWrite(const DataModel&, int32_t, int32_t) const { return false; }

ReadImageFileInterface* Ig4FormatCodec::openForRead(const FileSpecifier& file,
                                                     CompanionFileLocator*) const {
  return openForRead(file);
}
ReadImageFileInterface* Ig4FormatCodec::openForRead(const FileSpecifier& file) const {
  return new Ig4ReadFile(const_cast<Ig4FormatCodec*>(this), file);
}
