/*
 * Recognises IG4 files by the trailer at their end rather than by leading bytes. The base class
 * supplies the version, the texts and the frameless read file.
 */
#include "tessa/codecs/ig4/ig4_codec.h"

#include "tessa/codec/file_reader.h"
#include "tessa/codec/property.h"
#include "tessa/codecs/ig4/raster_edit_trailer.h"

using namespace Tessa;

namespace {
constexpr const char* kVersionRecord = ",3,0,1,0,0589,Ig4FormatCodec,ST";
}  // namespace

// There is one variant text, 6103, so any index answers it; 6100, 6101 and 6102 are the primary,
// secondary and credits texts.
Ig4FormatCodec::Ig4FormatCodec() : IdentifyOnlyFormatCodec(kVersionRecord, {{6103}, 6100, 6101, 6102}) {}

bool Ig4FormatCodec::canCreateFile(const FileSpecifier&) const { return false; }
bool Ig4FormatCodec::supportsOption(int32_t code) const { return code == 0; }
// Named properties are not offered: nothing is decoded to fill them.
bool Ig4FormatCodec::supportsProperty(int32_t type, const StringBuffer& name) const {
  // The named properties are fields of the raster-edit trailer.
  static const std::vector<const char*> kNames = {"Width",         "Height",   "Resolution", "Orientation",
                                                  "Document name", "Revision", "Comment"};
  // For the named type the name alone decides, in any letter case; for correlations the name is
  // ignored.
  if (type == kPropertyNamed) return isNamedProperty(name, kNames);
  return type == kPropertyCorrelation;
}

IdentifyResult Ig4FormatCodec::identify(const FileSpecifier& file, CompanionFileLocator*) const {
  ImageFileReader reader;
  if (!reader.open(file)) return kNotRecognized;
  // RLC files share this trailer, so the type field, 5 here against 2, tells them apart.
  return TessaCodecs::hasRasterEditTrailer(reader, TessaCodecs::kRasterEditIg4) ? kReadable : kNotRecognized;
}
