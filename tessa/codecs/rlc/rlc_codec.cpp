#include "tessa/codecs/rlc/rlc_codec.h"

#include "tessa/codec/codec_texts.h"
#include "tessa/codec/file_reader.h"
#include "tessa/codecs/ig4/raster_edit_trailer.h"
#include "tessa/session/version_record.h"

using namespace Tessa;

namespace {
constexpr const char* kVersionRecord = ",3,0,1,0,0589,RlcFormatCodec,ST";
}  // namespace

void RlcFormatCodec::getVersion(int32_t& major, int32_t& minor, int32_t& build) const {
  codecVersionFromRecord(kVersionRecord, major, minor, build);
}
int32_t RlcFormatCodec::capabilities() const { return kCanRead; }
bool RlcFormatCodec::canCreateFile(const FileSpecifier&) const { return false; }
bool RlcFormatCodec::hasWeakSignature() const { return false; }
bool RlcFormatCodec::auxiliaryFlag1() const { return true; }
bool RlcFormatCodec::supportsOption(int32_t code) const { return code == 0 || code == 4; }
// Named properties are not offered: nothing is decoded to fill them.
bool RlcFormatCodec::supportsProperty(int32_t type, const StringBuffer&) const { return type == 7; }
int32_t RlcFormatCodec::numVariantTexts() const { return 1; }
void RlcFormatCodec::variantText(int32_t, StringBuffer& out) const { loadCodecText(12103, out); }
bool RlcFormatCodec::primaryText(StringBuffer& out) const { return loadCodecText(12100, out); }
bool RlcFormatCodec::secondaryText(StringBuffer& out) const { return loadCodecText(12101, out); }
bool RlcFormatCodec::creditsText(StringBuffer& out) const { return loadCodecText(12102, out); }

IdentifyResult RlcFormatCodec::identify(const FileSpecifier& file, CompanionFileLocator*) const {
  ImageFileReader reader;
  if (!reader.open(file)) return kNotRecognized;
  return TessaCodecs::hasRasterEditTrailer(reader, TessaCodecs::kRasterEditRlc) ? kReadable : kNotRecognized;
}

bool RlcFormatCodec::canWrite(const DataModel&, int32_t, int32_t) const { return false; }

ReadImageFileInterface* RlcFormatCodec::openForRead(const FileSpecifier& file,
                                                     CompanionFileLocator*) const {
  return openForRead(file);
}
ReadImageFileInterface* RlcFormatCodec::openForRead(const FileSpecifier& file) const {
  return new RlcReadFile(const_cast<RlcFormatCodec*>(this), file);
}
